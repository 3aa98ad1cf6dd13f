/*
 * Runs the disc watcher on a clock moved by hand and on a list of volumes the test sets, so each
 * poll falls at a known time and no real disc is needed. A poll takes the roots from the static
 * drive provider, looks for the index file at each root and compares the result with the poll
 * before. Only differences reach the listener, as pairs of presence and root. The tests therefore
 * change the volumes or files first, then advance the clock by 5000 ms, then take the events. The
 * last test puts the mount table reader in the place of the fake list.
 */
#include "catalogue/uExistsCD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/uFileManager.h"
#include "platform/Timer.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using NUV_dicom::TeqExistsCD;
using NUV_dicom::TukCDDriveProvider;
using NUV_dicom::TukFileManager;
using platform::ManualClock;
using testsupport::TempDir;

using Event = std::pair<bool, std::string>;

// Keeps the events in the order they arrive, so a check can also fix the order of two events from
// one poll.
struct Listener {
    std::vector<Event> events;
    void OnExistsCD(bool present, const std::string& root) { events.emplace_back(present, root); }
    // The events since the last call.
    std::vector<Event> Take() { return std::exchange(events, {}); }
};

// Mounted volumes the test sets by hand.
class FakeDrives : public TukCDDriveProvider {
public:
    std::vector<std::string> roots;
    std::vector<std::string> GetCDDrives() const override { return roots; }
};

// Puts a provider in place for the test's lifetime.
class ProviderScope {
public:
    // The provider is one setting for the whole process. The setter returns the one it replaces,
    // and that is kept here so the destructor can put it back; otherwise later tests would poll
    // this test's volumes.
    explicit ProviderScope(std::shared_ptr<const TukCDDriveProvider> provider)
        : previous_(TukFileManager::SetCDDriveProvider(std::move(provider))) {}
    ~ProviderScope() { TukFileManager::SetCDDriveProvider(previous_); }

private:
    std::shared_ptr<const TukCDDriveProvider> previous_;
};

// A folder standing for a mounted disc; its root ends in '/'.
std::string makeVolume(const TempDir& dir, const std::string& name) {
    fs::create_directories(dir / name);
    return (dir / name).string() + "/";
}

class ExistsCDTest : public ::testing::Test {
protected:
    // drives_ has to stay declared before scope_: members are built in the order of declaration,
    // and scope_ receives the finished drives_.
    ExistsCDTest() : drives_(std::make_shared<FakeDrives>()), scope_(drives_) {
        watcher_.OnExistsCD.Set<&Listener::OnExistsCD>(&listener_);
    }
    FakeDrives& drives() { return *drives_; }

    TempDir dir_;
    // The watcher is not handed this clock, yet its polls follow it. Declared before watcher_, it
    // exists first and is destroyed after it.
    ManualClock clock_;
    std::shared_ptr<FakeDrives> drives_;
    ProviderScope scope_;
    TeqExistsCD watcher_;
    Listener listener_;
};

TEST_F(ExistsCDTest, ADiscComesStaysAndGoesWithOneEventEach) {
    const std::string root = makeVolume(dir_, "disc");
    testsupport::writeText(fs::path(root) / "StatInfo.dat", "");
    drives().roots = {root};

    // Four poll intervals pass, with a valid disc already in place, so a watcher that ran without
    // Start would have reported it.
    clock_.Advance(20000);
    EXPECT_TRUE(listener_.Take().empty()) << "polled before Start";
    watcher_.Start();
    // One millisecond short of the interval; the next Advance(1) reaches exactly 5000 ms and
    // brings the first poll.
    clock_.Advance(4999);
    EXPECT_TRUE(listener_.Take().empty()) << "polled before the first 5000 ms";
    clock_.Advance(1);
    EXPECT_EQ(listener_.Take(), (std::vector<Event>{{true, root}}));
    clock_.Advance(15000);
    EXPECT_TRUE(listener_.Take().empty()) << "a disc that stays was reported again";

    // Losing the file is leaving; a file named in lower case (iso9660
    // without extensions) is the index file all the same.
    fs::remove(fs::path(root) / "StatInfo.dat");
    clock_.Advance(5000);
    EXPECT_EQ(listener_.Take(), (std::vector<Event>{{false, root}}));
    testsupport::writeText(fs::path(root) / "statinfo.dat", "");
    clock_.Advance(5000);
    EXPECT_EQ(listener_.Take(), (std::vector<Event>{{true, root}}));

    // Unmounted: gone once.
    drives().roots.clear();
    // Three polls see the volume missing, but only the first of them finds a change.
    clock_.Advance(15000);
    EXPECT_EQ(listener_.Take(), (std::vector<Event>{{false, root}}));

    // Stopped, nothing is polled.
    drives().roots = {root};
    // The volume is listed again before Stop, so a poll that still ran would report an arrival.
    // The pending count of zero shows that the timer itself has left the clock, not just that its
    // events are held back.
    watcher_.Stop();
    clock_.Advance(20000);
    EXPECT_TRUE(listener_.Take().empty());
    EXPECT_EQ(clock_.PendingCount(), 0u);
}

TEST_F(ExistsCDTest, VolumesWithoutTheFileAreIgnoredAndTwoVolumesChangeIndependently) {
    const std::string plain = makeVolume(dir_, "plain");
    // Neither another file at the root nor the right name one folder down makes this volume count
    // as a disc.
    testsupport::writeText(fs::path(plain) / "OTHER.DAT", "");
    fs::create_directories(fs::path(plain) / "sub");
    testsupport::writeText(fs::path(plain) / "sub" / "StatInfo.dat", "");  // not at the root
    const std::string first = makeVolume(dir_, "first");
    const std::string second = makeVolume(dir_, "second");
    drives().roots = {plain, first, second};
    watcher_.Start();

    clock_.Advance(5000);
    EXPECT_TRUE(listener_.Take().empty());

    testsupport::writeText(fs::path(second) / "STATINFO.DAT", "");
    clock_.Advance(5000);
    EXPECT_EQ(listener_.Take(), (std::vector<Event>{{true, second}}));

    // Only the first volume is reported here: the second was already known as present, and what is
    // known is kept for each root separately.
    testsupport::writeText(fs::path(first) / "StatInfo.dat", "");
    clock_.Advance(5000);
    EXPECT_EQ(listener_.Take(), (std::vector<Event>{{true, first}}));

    drives().roots = {plain, first};  // the second is unmounted
    clock_.Advance(5000);
    EXPECT_EQ(listener_.Take(), (std::vector<Event>{{false, second}}));

    // One goes while the other comes back, in one poll.
    drives().roots = {second};
    // The second volume was reported gone in the poll before, so its return is a new arrival. The
    // departure is expected ahead of the arrival.
    clock_.Advance(5000);
    EXPECT_EQ(listener_.Take(), (std::vector<Event>{{false, first}, {true, second}}));
}

TEST(ExistsCD, WatchesTheOpticalVolumesOfTheMountTable) {
    TempDir dir;
    fs::create_directories(dir / "DISC ONE");
    testsupport::writeText(dir / "DISC ONE" / "statinfo.dat", "");
    fs::create_directories(dir / "udfdisc");
    testsupport::writeText(dir / "udfdisc" / "StatInfo.dat", "");
    fs::create_directories(dir / "stick");
    // The stick carries the index file too, so only its file system type, vfat, can keep it out of
    // the events.
    testsupport::writeText(dir / "stick" / "StatInfo.dat", "");
    const std::string base = dir.path().string();
    // Blanks in a mount point are written "\040"; other file systems are not discs.
    testsupport::writeText(dir / "mounts",
                           "proc /proc proc rw,nosuid 0 0\n"
                           "/dev/sr0 " + base + "/DISC\\040ONE iso9660 ro,nosuid,nodev 0 0\n"
                           "/dev/sdb1 " + base + "/stick vfat rw 0 0\n"
                           "/dev/sr1 " + base + "/udfdisc udf ro 0 0\n");
    // The provider gets the path of the table, not its contents, so rewriting the file below
    // changes what the next poll sees.
    ProviderScope scope(std::make_shared<NUV_dicom::TukMountTableCDDrives>(dir / "mounts"));
    ManualClock clock;
    TeqExistsCD watcher;
    Listener listener;
    watcher.OnExistsCD.Set<&Listener::OnExistsCD>(&listener);
    watcher.Start();
    clock.Advance(5000);
    EXPECT_EQ(listener.Take(), (std::vector<Event>{{true, base + "/DISC ONE/"}, {true, base + "/udfdisc/"}}));

    // A machine without disc volumes: the poll finds nothing to report.
    testsupport::writeText(dir / "mounts", "proc /proc proc rw 0 0\n");
    // The folders and their index files are still there; leaving the mount table is enough for
    // both discs to be reported gone, once each.
    clock.Advance(5000);
    EXPECT_EQ(listener.Take(), (std::vector<Event>{{false, base + "/DISC ONE/"}, {false, base + "/udfdisc/"}}));
    clock.Advance(5000);
    EXPECT_TRUE(listener.Take().empty());
}

}  // namespace
