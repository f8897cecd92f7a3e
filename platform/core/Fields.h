#pragma once
// Field tables. A component lists its authored fields once:
//
//   void Fields(platform::FieldVisitor& v) override {
//       v("delayTimeToGenerateCustomer", delayTimeToGenerateCustomer);
//       v("customerSpawnPose", customerSpawnPose);   // std::vector<Ref<Transform>>
//   }
//
// The same table loads scene and template files, remaps references when a
// template is cloned, and writes the debug dump. Supported members: bool, int,
// float, double, std::string, enums, glm vec2/3/4, Ref<T>, std::vector of any of
// these, and records (structs with their own `void Fields(FieldVisitor&)`).

#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Object.h"

namespace platform {

class FieldVisitor;

// A list member seen through the visitor.
class ListAccess {
public:
    virtual ~ListAccess() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual void VisitElement(size_t i, FieldVisitor& v) = 0;
};

// A nested record member seen through the visitor.
class RecordAccess {
public:
    virtual ~RecordAccess() = default;
    virtual void VisitFields(FieldVisitor& v) = 0;
};

template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) { t.Fields(v); };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(const char* name, bool& v) = 0;
    virtual void Visit(const char* name, int& v) = 0;
    virtual void Visit(const char* name, float& v) = 0;
    virtual void Visit(const char* name, double& v) = 0;
    virtual void Visit(const char* name, std::string& v) = 0;
    virtual void Visit(const char* name, glm::vec2& v) = 0;
    virtual void Visit(const char* name, glm::vec3& v) = 0;
    virtual void Visit(const char* name, glm::vec4& v) = 0;
    virtual void VisitRef(const char* name, RefBase& v) = 0;
    virtual void VisitList(const char* name, ListAccess& list) = 0;
    virtual void VisitRecord(const char* name, RecordAccess& rec) = 0;

    template <class T>
    void operator()(const char* name, T& member);
};

template <class T>
class VectorAccess final : public ListAccess {
public:
    explicit VectorAccess(std::vector<T>& v) : v_(v) {}
    size_t Size() const override { return v_.size(); }
    void Resize(size_t n) override { v_.resize(n); }
    void VisitElement(size_t i, FieldVisitor& vis) override;

private:
    std::vector<T>& v_;
};

template <class T>
class RecordOf final : public RecordAccess {
public:
    explicit RecordOf(T& r) : r_(r) {}
    void VisitFields(FieldVisitor& v) override { r_.Fields(v); }

private:
    T& r_;
};

template <class T>
void FieldVisitor::operator()(const char* name, T& member) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                  std::is_same_v<T, glm::vec4>) {
        Visit(name, member);
    } else if constexpr (std::is_enum_v<T>) {
        int tmp = static_cast<int>(member);
        Visit(name, tmp);
        member = static_cast<T>(tmp);
    } else if constexpr (IsRef<T>::value) {
        VisitRef(name, member);
    } else if constexpr (IsVector<T>::value) {
        static_assert(!std::is_same_v<typename T::value_type, bool>, "use std::vector<int> for flags");
        VectorAccess<typename T::value_type> a(member);
        VisitList(name, a);
    } else if constexpr (FieldRecord<T>) {
        RecordOf<T> r(member);
        VisitRecord(name, r);
    } else {
        static_assert(sizeof(T) == 0, "unsupported field type");
    }
}

template <class T>
void VectorAccess<T>::VisitElement(size_t i, FieldVisitor& vis) {
    vis("", v_[i]);
}

}  // namespace platform
