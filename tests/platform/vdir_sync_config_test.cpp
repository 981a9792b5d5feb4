#include "platform/VdirSyncConfig.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tindral::test {
namespace {

const char* const kStorages = R"(
[storage web]
type = "http"
url = "https://example.org/holidays.ics"

[storage web_local]
type = "filesystem"
path = "/data/calendars/holidays/"
fileext = ".ics"

[storage dav]
type = "caldav"
url = "https://dav.example.org/"

[storage dav_local]
type = "filesystem"
path = "/data/calendars/work"
fileext = ".ics"
)";

TEST(VdirSyncConfig, PairsFromAWebAddressAreSubscriptions)
{
    qputenv("TINDRAL_SYNC_TEST", "/srv/cal");
    struct Row {
        const char* what;
        QString config;
        QStringList folders;
    } rows[] = {
        {"web into a folder",
         QString::fromLatin1(kStorages) + "[pair holidays]\na = \"web\"\nb = \"web_local\"\ncollections = null\n",
         {"/data/calendars/holidays"}},
        {"either side may be the web",
         QString::fromLatin1(kStorages) + "[pair holidays]\na = \"web_local\"\nb = \"web\"\n", {"/data/calendars/holidays"}},
        {"a calendar server is not a subscription",
         QString::fromLatin1(kStorages) + "[pair work]\na = \"dav\"\nb = \"dav_local\"\ncollections = [\"from a\"]\n", {}},
        {"a storage that is not in the file",
         QString::fromLatin1(kStorages) + "[pair x]\na = \"web\"\nb = \"missing\"\n", {}},
        {"home and variables expanded",
         "[pair p]\na = \"w\"\nb = \"f\"\n[storage w]\ntype = \"http\"\nurl = \"https://x\"\n"
         "[storage f]\ntype = \"filesystem\"\npath = \"~/cal/./sub/\"\n"
         "[pair q]\n# a comment\na = \"w\"\nb = \"g\"\n[storage g]\n; another\ntype = \"filesystem\"\npath = \"${TINDRAL_SYNC_TEST}/h\"\n",
         {QDir::homePath() + "/cal/sub", "/srv/cal/h"}},
        {"values that are not JSON are left out",
         "[pair p]\na = w\nb = \"f\"\n[storage w]\ntype = \"http\"\n[storage f]\ntype = \"filesystem\"\npath = \"/x\"\n", {}},
        {"no pairs", QString::fromLatin1(kStorages), {}},
        {"not a configuration", "garbage\n[[\n=\n", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(vdirsync::subscribedFolders(r.config), r.folders);
    }
}

TEST(VdirSyncConfig, AFolderIsCoveredByItsPathOrAParent)
{
    const QStringList subscribed = {"/data/calendars/holidays", "/data/feeds"};
    struct Row {
        const char* folder;
        bool covered;
    } rows[] = {
        {"/data/calendars/holidays", true},
        {"/data/calendars/holidays/", true},
        {"/data/feeds/sport", true},
        {"/data/calendars/holidays-2", false},
        {"/data/calendars", false},
        {"/data/calendars/work", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.folder);
        EXPECT_EQ(vdirsync::isCovered(QString::fromLatin1(r.folder), subscribed), r.covered);
    }
}

} // namespace
} // namespace tindral::test
