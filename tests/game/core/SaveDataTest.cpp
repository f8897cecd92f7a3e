/*
 * Pins down the text form of the progress, shelves and boxes saves. ToJson and Write turn structs
 * into text, and the Parse functions bring text back. Damage is graded by what it costs: a thrown
 * SaveDataError loses the whole file, an invalid text marks one record or section, and progress
 * faults go to an optional list.
 */
#include <gtest/gtest.h>

#include "game/core/SaveData.h"

TEST(SaveDataTest, ProgressFileTextOnAFirstStart) {
    GameData g;
    g.shopLevel = 1;
    // The whole text is compared, so indent, member order, the closing newline and 0.0 for a float
    // beside a plain 0 for an int are all fixed.
    EXPECT_EQ(SaveJson::Write(SaveJson::ToJson(g)),
              "{\n    \"shopLevel\": 1,\n    \"currentShopPoints\": 0.0,\n    \"tutorialtasknumber\": 0\n}\n");
}

TEST(SaveDataTest, ShelvesAndBoxesRoundTripInMemberOrder) {
    ShelfDataList shelves;
    shelves.shelfData.push_back(
        ShelfData{{1.5f, 0, -2.25f}, {0, 270, 0}, 3, {{"Milk", 4}, {"", 0}}});
    std::string text = SaveJson::Write(SaveJson::ToJson(shelves));
    // find gives npos, the largest size_t, for a missing name, so a lost position, rotation or
    // shelfId fails one of these comparisons.
    EXPECT_LT(text.find("\"position\""), text.find("\"rotation\""));
    EXPECT_LT(text.find("\"rotation\""), text.find("\"shelfId\""));
    EXPECT_LT(text.find("\"shelfId\""), text.find("\"interactableObjects\""));
    EXPECT_NE(text.find("\"y\": 270.0"), std::string::npos);
    ShelfDataList back = SaveJson::ParseShelves(text);
    ASSERT_EQ(back.shelfData.size(), 1u);
    EXPECT_EQ(back.shelfData[0]->position, platform::Vec3(1.5f, 0, -2.25f));
    EXPECT_EQ(back.shelfData[0]->shelfId, 3);
    EXPECT_EQ(back.shelfData[0]->interactableObjects[0].productName, "Milk");
    EXPECT_EQ(back.shelfData[0]->interactableObjects[1].productCount, 0);

    BoxesDataList boxes;
    boxes.boxData.push_back(BoxData{{0.1f, 0, 0}, {0, 0, 0}, "Cola", 9});
    text = SaveJson::Write(SaveJson::ToJson(boxes));
    // The comma in the searched text ends the number: 0.1f widened to a double would print as
    // 0.10000000149011612 and not match.
    EXPECT_NE(text.find("\"x\": 0.1,"), std::string::npos);  // the short form of the float
    EXPECT_EQ(SaveJson::ParseBoxes(text).boxData[0]->productName, "Cola");

    // Zero angles of either sign are written 0, never -0.0.
    boxes.boxData[0]->rotation = platform::Vec3(-0.0f, 0.0f, -0.0f);
    text = SaveJson::Write(SaveJson::ToJson(boxes));
    EXPECT_EQ(text.find("-0"), std::string::npos) << text;
    // The indent is part of the check: boxData sits at 4 spaces, its record at 8, rotation at 12
    // and x at 16.
    EXPECT_NE(text.find("\"rotation\": {\n                \"x\": 0,"), std::string::npos) << text;
    EXPECT_EQ(SaveJson::ParseBoxes(text).boxData[0]->rotation, platform::Vec3(0));
}

TEST(SaveDataTest, ReadersIgnoreUnknownMembersDefaultMissingOnesAndMarkWrongKinds) {
    auto s = SaveJson::ParseShelves(R"({"extra": 1, "shelfData": [{"shelfId": 9}, null]})");
    // A null entry stays in the list as an empty optional, so later records keep the index they
    // have in the file.
    ASSERT_EQ(s.shelfData.size(), 2u);
    EXPECT_EQ(s.shelfData[0]->shelfId, 9);
    EXPECT_TRUE(s.shelfData[0]->interactableObjects.empty());
    EXPECT_TRUE(s.shelfData[0]->invalid.empty());
    EXPECT_FALSE(s.shelfData[1].has_value());
    EXPECT_TRUE(SaveJson::ParseBoxes(R"({"boxData": []})").boxData.empty());
    EXPECT_TRUE(SaveJson::ParseBoxes("{}").boxData.empty());
    GameData g = SaveJson::ParseGame(R"({"shopLevel": 3})");
    EXPECT_EQ(g.shopLevel, 3);
    EXPECT_EQ(g.tutorialtasknumber, 0);

    // Only text that is no JSON object, or a list that is not a list, loses the whole file.
    const char* bad[] = {"{\"shopLevel\": ", "[1]"};
    for (const char* text : bad) EXPECT_THROW(SaveJson::ParseGame(text), SaveDataError) << text;
    EXPECT_THROW(SaveJson::ParseBoxes(R"({"boxData": 3})"), SaveDataError);

    // A member that does not fit costs its record (which says why) or, in the progress, itself.
    auto boxes = SaveJson::ParseBoxes(
        R"({"boxData": [{"productCount": "nine"}, {"productName": "Cola", "productCount": 2}, 7,
                        {"productName": "Cola", "productCount": 1, "position": {"x": 1e39}}]})");
    // Four records give four entries, good or not, so the index in a fault text is the position in
    // the file. Record 3 fails because 1e39 is above the float maximum of about 3.4e38.
    ASSERT_EQ(boxes.boxData.size(), 4u);
    EXPECT_NE(boxes.boxData[0]->invalid.find("boxData[0].productCount"), std::string::npos);
    EXPECT_TRUE(boxes.boxData[1]->invalid.empty());
    EXPECT_EQ(boxes.boxData[2]->invalid, "boxData[2] is not an object");
    EXPECT_NE(boxes.boxData[3]->invalid.find("boxData[3].position.x = 1e+39 is out of range"),
              std::string::npos);
    std::vector<std::string> faults;
    g = SaveJson::ParseGame(R"({"shopLevel": 10, "currentShopPoints": "lots", "tutorialtasknumber": 1.5})",
                            &faults);
    EXPECT_EQ(g.shopLevel, 10);
    EXPECT_EQ(g.currentShopPoints, 0);
    EXPECT_EQ(g.tutorialtasknumber, 0);
    // A fraction such as 1.5 in an int member is reported as out of range, not as a wrong kind
    // like the text in the points.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[1].find("progress.tutorialtasknumber = 1.5 is out of range"), std::string::npos);
    auto shelves = SaveJson::ParseShelves(
        R"({"shelfData": [{"shelfId": 1, "interactableObjects": [{"productName": "Cola", "productCount": -2}, 5,
                                                                 {"productName": "Cola", "productCount": 3}]},
                          {"shelfId": "one"}]})");
    auto& sections = shelves.shelfData[0]->interactableObjects;
    ASSERT_EQ(sections.size(), 3u);
    // A fault inside a section stays with that section, so the unit remains usable; a bad shelfId
    // marks the unit itself.
    EXPECT_TRUE(shelves.shelfData[0]->invalid.empty());
    EXPECT_NE(sections[0].invalid.find("productCount = -2 is out of range"), std::string::npos);
    EXPECT_FALSE(sections[1].invalid.empty());
    EXPECT_TRUE(sections[2].invalid.empty());
    EXPECT_NE(shelves.shelfData[1]->invalid.find("shelfData[1].shelfId has the wrong kind"),
              std::string::npos);
}

TEST(SaveDataTest, AListKeepsItsFirstRecordsAndCountsTheRestWhileTheWholeFileIsChecked) {
    const char* text = R"({"boxData": [{"productName": "Cola", "productCount": 1}, null,
                                       {"productName": "Chips", "position": {"x": [1, [2]]}}, 7, {"a": {"b": []}}],
                           "extra": {"boxData": [1, 2, 3]}})";
    BoxesDataList all = SaveJson::ParseBoxes(text);
    // The arrays nested in records and the second boxData inside extra must not be counted: the
    // outer list has five entries.
    EXPECT_EQ(all.boxData.size(), 5u);
    EXPECT_EQ(all.notRead, 0u);
    BoxesDataList two = SaveJson::ParseBoxes(text, 2);
    ASSERT_EQ(two.boxData.size(), 2u);
    EXPECT_EQ(two.boxData[0]->productName, "Cola");
    EXPECT_FALSE(two.boxData[1].has_value());
    // The null took one of the two places, so 5 - 2 = 3 records are counted as not read.
    EXPECT_EQ(two.notRead, 3u);
    // A file torn past the records kept is still damaged as a whole.
    std::string torn = R"({"shelfData": [{"shelfId": 1}, {"shelfId": 2}, {"shelfId": 3, "inter)";
    EXPECT_THROW(SaveJson::ParseShelves(torn, 1), SaveDataError);
    ShelfDataList one = SaveJson::ParseShelves(R"({"shelfData": [{"shelfId": 1}, {"shelfId": 2}], "shelfData": [{"shelfId": 4}]})", 1);
    ASSERT_EQ(one.shelfData.size(), 1u);  // the last of a doubled member, as any reader takes it
    EXPECT_EQ(one.shelfData[0]->shelfId, 4);
}
