// The settings file: kept between runs, never torn or mixed, never lost when it is broken.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/files/atomic_write.hpp"
#include "backend/files/read_file.hpp"
#include "backend/settings/settings_store.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Built member by member: GCC 12 warns of an uninitialised string in the nested braces.
ObserverPlace oslo() {
    ObserverPlace place;
    place.observer = Observer{"Oslo", 59.91, 10.75, 23.0};
    place.time_zone = "Europe/Oslo";
    return place;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root / "corvane-tracker";
        file = folder / "settings.json";
    }
    void TearDown() override { fs::remove_all(root); }

    void write(std::string_view text) {
        fs::create_directories(folder);
        ASSERT_FALSE(write_file_atomically(file, text));
    }
    nlohmann::json on_disk() const { return nlohmann::json::parse(read_whole_file(file).value()); }
    std::vector<fs::path> corrupt_copies() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("settings.json.corrupt-")) found.push_back(entry.path());
        }
        return found;
    }

    static SettingsStore::Change watch(int64_t norad_id) {
        return [norad_id](Settings& s) -> std::optional<std::string> {
            s.watched.push_back({norad_id, "SAT " + std::to_string(norad_id)});
            return std::nullopt;
        };
    }

    fs::path root, folder, file;
};

TEST_F(SettingsStoreTest, WithoutAFileTheDefaultsHoldAndTheFirstChangeCreatesAnOwnerOnlyFile) {
    auto store = SettingsStore::open(file);
    const Settings settings = store->current();
    EXPECT_EQ(settings.observer.observer, Observer::atlanta());
    EXPECT_EQ(settings.alert_lead_min, 10);
    EXPECT_EQ(settings.time_zone_display, TimeZoneDisplay::observer);
    EXPECT_FALSE(settings.night_mode);
    EXPECT_FALSE(fs::exists(folder)) << "reading creates nothing";

    ASSERT_TRUE(store->update([](Settings& s) -> std::optional<std::string> {
        s.observer = oslo();
        s.places.push_back({{"Dark site", 60.5, 9.1, 800.0}, {}});
        s.night_mode = true;
        s.time_zone_display = TimeZoneDisplay::utc;
        s.alert_lead_min = 0;
        s.element_sources = std::vector<std::string>{"group:stations", "file:/tmp/x.tle"};
        return std::nullopt;
    }));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The next run begins where this one left off.
    const Settings again = SettingsStore::open(file)->current();
    EXPECT_EQ(again.observer, oslo());
    ASSERT_EQ(again.places.size(), 1u);
    EXPECT_EQ(again.places[0].observer.name, "Dark site");
    EXPECT_TRUE(again.night_mode);
    EXPECT_EQ(again.time_zone_display, TimeZoneDisplay::utc);
    EXPECT_EQ(again.alert_lead_min, 0);
    EXPECT_EQ(again.element_sources, (std::vector<std::string>{"group:stations", "file:/tmp/x.tle"}));
}

TEST_F(SettingsStoreTest, MembersOfALaterVersionAreKeptOnRewrite) {
    write(R"({"magnitude_limit": 4.5, "orientation": {"north": "up"}, "night_mode": true})");
    auto store = SettingsStore::open(file);
    EXPECT_TRUE(store->notes().empty());
    ASSERT_TRUE(store->update(watch(25544)));
    const auto document = on_disk();
    EXPECT_EQ(document.at("magnitude_limit"), 4.5);
    EXPECT_EQ(document.at("orientation"), nlohmann::json({{"north", "up"}}));
    EXPECT_EQ(document.at("night_mode"), true);
    EXPECT_EQ(document.at("watched").size(), 1u);
}

TEST_F(SettingsStoreTest, AnUnusableFileIsKeptUnderANewNameAndTheDefaultsAreUsed) {
    struct Case {
        std::string content;
        std::string reason;
    };
    for (const Case& c : {Case{"{\"night_mode\": tru", "not valid JSON"},
                          {"[1, 2, 3]", "not a JSON object"},
                          {std::string("\x00\xff\xfe garbage", 11), "not valid JSON"},
                          {"", "not valid JSON"},
                          {std::string(1024 * 1024 + 1, ' '), "larger than 1 MiB"}}) {
        fs::remove_all(folder);
        write(c.content);
        auto store = SettingsStore::open(file);
        EXPECT_EQ(store->current().observer.observer, Observer::atlanta());
        const auto copies = corrupt_copies();
        ASSERT_EQ(copies.size(), 1u) << c.reason;
        EXPECT_EQ(read_whole_file(copies[0]).value(), c.content) << "the broken file is kept byte for byte";
        EXPECT_FALSE(fs::exists(file));
        ASSERT_EQ(store->notes().size(), 1u);
        const std::string note = store->notes()[0];
        EXPECT_NE(note.find(file.string()), std::string::npos) << note;
        EXPECT_NE(note.find(c.reason), std::string::npos) << note;
        EXPECT_NE(note.find(copies[0].filename().string()), std::string::npos) << note;
        // The name holds the UTC time: settings.json.corrupt-YYYYMMDDTHHMMSSZ.
        EXPECT_EQ(copies[0].filename().string().size(), std::string("settings.json.corrupt-20261216T062146Z").size());

        // Writing again starts a fresh file; the kept copy stays.
        ASSERT_TRUE(store->update(watch(1)));
        EXPECT_EQ(on_disk().at("watched").size(), 1u);
        EXPECT_EQ(corrupt_copies().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, ASecondCorruptionOnTheSameSecondGetsANameOfItsOwn) {
    write("not json");
    SettingsStore::open(file);
    write("not json either");
    SettingsStore::open(file);
    const auto copies = corrupt_copies();
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> contents;
    for (const auto& copy : copies) contents.push_back(read_whole_file(copy).value());
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"not json", "not json either"}));
}

TEST_F(SettingsStoreTest, ABadMemberFallsBackAloneAndIsNamed) {
    write(R"json({
      "alert_lead_min": -3,
      "night_mode": "yes",
      "time_zone_display": "mars",
      "element_sources": [],
      "star_catalog": "everything",
      "observer": {"name": "Nowhere", "latitude_deg": 95, "longitude_deg": 0, "elevation_m": 0},
      "watched": [{"norad_id": 25544, "name": "ISS (ZARYA)"}, {"norad_id": "x", "name": "Bad"},
                  {"norad_id": 25544, "name": "Again"}, {"norad_id": 48274, "name": "TIANHE"}],
      "places": [{"name": "Home", "latitude_deg": 1, "longitude_deg": 2, "elevation_m": 3},
                 {"name": "HOME", "latitude_deg": 4, "longitude_deg": 5, "elevation_m": 6},
                 {"name": "Bad zone", "latitude_deg": 4, "longitude_deg": 5, "elevation_m": 6, "time_zone": "../etc"}]
    })json");
    auto store = SettingsStore::open(file);
    const Settings s = store->current();
    EXPECT_EQ(s.alert_lead_min, 10);
    EXPECT_FALSE(s.night_mode);
    EXPECT_EQ(s.time_zone_display, TimeZoneDisplay::observer);
    EXPECT_FALSE(s.element_sources);
    EXPECT_FALSE(s.star_catalog);
    EXPECT_EQ(s.observer.observer, Observer::atlanta());
    ASSERT_EQ(s.watched.size(), 2u);
    EXPECT_EQ(s.watched[0].name, "ISS (ZARYA)");
    EXPECT_EQ(s.watched[1].norad_id, 48274);
    ASSERT_EQ(s.places.size(), 1u);
    EXPECT_EQ(s.places[0].observer.latitude_deg, 1.0);
    EXPECT_TRUE(corrupt_copies().empty()) << "a file that parses is not moved";

    const auto notes = store->notes();
    for (const char* named : {"alert_lead_min", "night_mode", "time_zone_display", "element_sources", "star_catalog",
                              "observer: latitude_deg", "watched[1]: norad_id", "watched[2]", "places[1]",
                              "places[2]: time_zone"}) {
        const bool found = std::any_of(notes.begin(), notes.end(),
                                       [&](const std::string& n) { return n.find(named) != std::string::npos; });
        EXPECT_TRUE(found) << named;
    }
    EXPECT_EQ(notes.size(), 10u);
}

TEST_F(SettingsStoreTest, ATemporaryFileLeftByACrashIsIgnoredAndRemoved) {
    write(R"({"night_mode": true})");
    // A write that stopped between its flush and its rename.
    const fs::path leftover = folder / "settings.json.tmp-Ab12Cd";
    {
        std::FILE* f = std::fopen(leftover.c_str(), "w");
        std::fputs(R"({"night_mode": false, "alert_lead_min": 99})", f);
        std::fclose(f);
    }
    auto store = SettingsStore::open(file);
    EXPECT_TRUE(store->current().night_mode);
    EXPECT_EQ(store->current().alert_lead_min, 10);
    EXPECT_FALSE(fs::exists(leftover));
    // Another file in the folder is none of ours.
    const fs::path other = folder / "notes.txt";
    std::FILE* f = std::fopen(other.c_str(), "w");
    std::fclose(f);
    ASSERT_TRUE(store->update(watch(5)));
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(SettingsStoreTest, ARefusedChangeWritesNothing) {
    auto store = SettingsStore::open(file);
    auto refused = store->update([](Settings& s) -> std::optional<std::string> {
        s.night_mode = true;
        return std::string("no");
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, SettingsStore::UpdateError::Kind::refused);
    EXPECT_EQ(refused.error().message, "no");
    EXPECT_FALSE(store->current().night_mode);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenIsAStorageErrorAndNothingChanges) {
    // A file where the folder should be.
    fs::create_directories(root);
    { std::FILE* f = std::fopen(folder.c_str(), "w"); std::fclose(f); }
    auto store = SettingsStore::open(file);
    auto failed = store->update(watch(7));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, SettingsStore::UpdateError::Kind::storage);
    EXPECT_NE(failed.error().message.find(folder.string()), std::string::npos) << failed.error().message;
    EXPECT_TRUE(store->current().watched.empty());
}

// Threads of one process and two stores on one file (two processes): every change is kept,
// and the file always reads whole.
TEST_F(SettingsStoreTest, ConcurrentChangesNeitherTearNorMix) {
    auto first = SettingsStore::open(file);
    auto second = SettingsStore::open(file);
    constexpr int kThreads = 4;
    constexpr int kChanges = 25;
    std::atomic<bool> torn = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto& store = t % 2 == 0 ? first : second;
            for (int i = 0; i < kChanges; ++i) {
                if (!store->update(watch(1 + t * kChanges + i))) torn = true;
                // A reader in between sees a whole file.
                if (auto text = read_whole_file(file); text) {
                    if (nlohmann::json::parse(*text, nullptr, false).is_discarded()) torn = true;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(torn);
    const auto watched = on_disk().at("watched");
    EXPECT_EQ(watched.size(), static_cast<std::size_t>(kThreads * kChanges));
    EXPECT_TRUE(corrupt_copies().empty());
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("settings.json.tmp-")) << entry.path();
    }
}

TEST(UserSettingsFile, FollowsXdgConfigHomeThenHome) {
    const std::string config_value = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string home_value = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(user_settings_file(), fs::path("/x/config/corvane-tracker/settings.json"));
    // A relative path does not count, as the XDG rules ask.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(user_settings_file(), fs::path("/home/someone/.config/corvane-tracker/settings.json"));
    ::setenv("XDG_CONFIG_HOME", config_value.c_str(), 1);
    ::setenv("HOME", home_value.c_str(), 1);
}

}  // namespace
}  // namespace corvane
