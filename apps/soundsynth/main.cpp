// soundsynth: makes every sound of the game (effects, music, dance tunes,
// weather beds, screams), matched to even loudness.
//   soundsynth OUTDIR
// writes OUTDIR/{sfx,screams}/NAME.wav, OUTDIR/{music,weather}/NAME.ogg and
// OUTDIR/loudness.tsv (peak, RMS and loudest-50-ms RMS of each sound, in dBFS).
// Short effects stay WAV: they are played whole and often, and decoding them
// once costs nothing. Music and weather beds are long loops that the game
// streams from disk, so they are Ogg Vorbis, a tenth of the size.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Dsp.h"
#include "Sounds.h"

using namespace synth;

namespace {

// One sound to render. Folder and name form the output path, make renders it when called, and
// match with target says how its level is set.
struct Entry {
    const char* folder;
    const char* name;
    std::function<Sound()> make;
    Match match;
    float target;
};

// VBR quality of the Ogg Vorbis files (about 128 kbit/s for stereo): clean for
// the synthesised tunes and the noise of the weather beds alike.
constexpr float kOggQuality = 0.4f;

bool Streamed(const Entry& e) {
    return std::string(e.folder) == "music" || std::string(e.folder) == "weather";
}

// Short sounds are matched on their loudest 50 ms, long ones on their average:
// effects and screams at -14 dBFS (50 ms), music at -18 dBFS RMS, weather beds
// a little under the music at -21 dBFS RMS so they sit behind it.
constexpr float kEffects = -14, kMusic = -18, kWeather = -21;

// The order here is also the row order of the loudness table. Each folder and name pair must be
// unique, since the jobs run at once and two equal pairs would write the same file. The screams
// are numbered from 1 in their names but from 0 in the call, so a lambda binds the argument.
std::vector<Entry> Catalogue() {
    return {
        {"sfx", "ButtonClick1", ButtonClick1, Match::RmsPeak, kEffects},
        {"sfx", "ButtonClick2", ButtonClick2, Match::RmsPeak, kEffects},
        {"sfx", "BackButtonClick", BackButtonClick, Match::RmsPeak, kEffects},
        {"sfx", "Reward", Reward, Match::RmsPeak, kEffects},
        {"sfx", "Select", Select, Match::RmsPeak, kEffects},
        {"sfx", "leave", Leave, Match::RmsPeak, kEffects},
        {"sfx", "dollar", Dollar, Match::RmsPeak, kEffects},
        {"sfx", "Select1", Select1, Match::RmsPeak, kEffects},
        {"sfx", "placeShelf", PlaceShelf, Match::RmsPeak, kEffects},
        {"sfx", "ClickProduct", ClickProduct, Match::RmsPeak, kEffects},
        {"sfx", "PickShelf", PickShelf, Match::RmsPeak, kEffects},
        {"sfx", "woosh1", Woosh1, Match::RmsPeak, kEffects},
        {"sfx", "boxOpen", BoxOpen, Match::RmsPeak, kEffects},
        {"sfx", "boxClose", BoxClose, Match::RmsPeak, kEffects},
        {"sfx", "trash", Trash, Match::RmsPeak, kEffects},
        {"sfx", "boxthrow", BoxThrow, Match::RmsPeak, kEffects},
        {"music", "AisleStroll", AisleStroll, Match::Rms, kMusic},
        {"music", "CheckoutBreeze", CheckoutBreeze, Match::Rms, kMusic},
        {"music", "DanceFunk", DanceFunk, Match::Rms, kMusic},
        {"music", "DanceDisco", DanceDisco, Match::Rms, kMusic},
        {"weather", "WeatherRain", WeatherRain, Match::Rms, kWeather},
        {"weather", "WeatherWind", WeatherWind, Match::Rms, kWeather},
        {"weather", "WeatherThunder", WeatherThunder, Match::Rms, kWeather},
        {"weather", "WeatherAmbience", WeatherAmbience, Match::Rms, kWeather},
        {"weather", "WeatherNight", WeatherNight, Match::Rms, kWeather},
        {"screams", "DeathScream1", [] { return DeathScream(0); }, Match::RmsPeak, kEffects},
        {"screams", "DeathScream2", [] { return DeathScream(1); }, Match::RmsPeak, kEffects},
        {"screams", "DeathScream3", [] { return DeathScream(2); }, Match::RmsPeak, kEffects},
    };
}

// What a job hands back to the main thread. It counts as failed until the job sets ok.
struct Result {
    std::string file;
    Loudness loudness;
    float seconds = 0;
    int channels = 1;
    bool ok = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundsynth OUTDIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = argv[1];
    std::error_code ec;
    auto entries = Catalogue();
    for (const auto& e : entries) {
        fs::create_directories(out / e.folder, ec);
        if (ec) {
            std::fprintf(stderr, "soundsynth: cannot create %s: %s\n", (out / e.folder).c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    // Each sound is independent; make them side by side.
    std::vector<std::future<Result>> jobs;
    for (const auto& e : entries)
        jobs.push_back(std::async(std::launch::async, [&out, e] {
            Result r;
            Sound s = e.make();
            MatchLoudness(s, e.match, e.target);
            const bool ogg = Streamed(e);
            const std::string base = e.name;
            fs::path file = out / e.folder / (base + (ogg ? ".ogg" : ".wav"));
            fs::path tmp = file;
            tmp += ".tmp";
            r.file = (fs::path(e.folder) / file.filename()).string();
            r.loudness = Measure(s);
            r.seconds = float(s.frames()) / kRate;
            r.channels = s.channels;
            std::error_code err;
            r.ok = ogg ? WriteOggVorbis(tmp.string(), s, kOggQuality, base) : WriteWav16(tmp.string(), s);
            if (r.ok) fs::rename(tmp, file, err);
            r.ok = r.ok && !err;
            // A build folder made before a sound changed format still holds the other file,
            // which the install would ship beside the new one.
            if (r.ok) fs::remove(out / e.folder / (base + (ogg ? ".wav" : ".ogg")), err);
            return r;
        }));
    std::string table = "file\tseconds\tchannels\tpeak_dBFS\trms_dBFS\trms_50ms_max_dBFS\n";
    bool ok = true;
    for (auto& j : jobs) {
        Result r = j.get();
        if (!r.ok) {
            std::fprintf(stderr, "soundsynth: could not write %s\n", r.file.c_str());
            ok = false;
            continue;
        }
        char line[256];
        std::snprintf(line, sizeof line, "%s\t%.2f\t%d\t%.1f\t%.1f\t%.1f\n", r.file.c_str(),
                      double(r.seconds), r.channels, double(r.loudness.peakDb), double(r.loudness.rmsDb),
                      double(r.loudness.rmsPeakDb));
        table += line;
    }
    if (std::FILE* f = std::fopen((out / "loudness.tsv").c_str(), "w")) {
        std::fputs(table.c_str(), f);
        std::fclose(f);
    }
    return ok ? 0 : 1;
}
