// The file of remembered passwords: readable by the user alone from the moment it exists, read
// back whole, and gone when nothing is to be kept.
#include "ui/remembered_passwords.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tablelink {
namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

// Creation under a umask that lets everyone read: the file still never shows more than 0600.
struct PermissiveUmask {
    mode_t before = ::umask(0);
    ~PermissiveUmask() { ::umask(before); }
};

struct PasswordFile : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("config/passwords"));
};

TEST_F(PasswordFile, LivesBesideTheSettings) {
    EXPECT_EQ(RememberedPasswords::pathBeside(QStringLiteral("/home/u/.config/tablelink/"
                                                             "tablelink.conf")),
              QStringLiteral("/home/u/.config/tablelink/passwords"));
}

TEST_F(PasswordFile, IsCreatedForTheUserAloneAndReadsBackWhole) {
    PermissiveUmask umask;
    RememberedPasswords kept(path);
    EXPECT_FALSE(kept.any());
    // Spaces, the field marks, a tab and Japanese all survive.
    kept.setServed({"open sesame", "%gm 100%"});
    kept.setJoined(QStringLiteral("Table.Example.org"), 2000, {"ひらけ\tごま", "gm"});
    kept.setJoined(QStringLiteral("::1"), 2001, {"", "only the gm's"});
    ASSERT_TRUE(kept.save());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new")));

    const RememberedPasswords read(path);
    EXPECT_EQ(read.served(), (TablePasswords{"open sesame", "%gm 100%"}));
    EXPECT_EQ(read.joined(QStringLiteral("table.example.ORG"), 2000),
              (TablePasswords{"ひらけ\tごま", "gm"}));
    EXPECT_EQ(read.joined(QStringLiteral("::1"), 2001), (TablePasswords{"", "only the gm's"}));
    EXPECT_EQ(read.joined(QStringLiteral("table.example.org"), 2001), TablePasswords{})
        << "another port is another table";
}

TEST_F(PasswordFile, ReplacesAFileOthersCouldReadAndNeverWritesThroughALink) {
    PermissiveUmask umask;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("served old old\n");
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    // A link left where the new file is written must not carry the passwords elsewhere.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(elsewhere, path + QStringLiteral(".new")));

    RememberedPasswords kept(path);
    EXPECT_EQ(kept.served().table, "old");
    kept.setServed({"new", ""});
    ASSERT_TRUE(kept.save());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_EQ(RememberedPasswords(path).served().table, "new");
}

TEST_F(PasswordFile, IsGoneWhenNothingIsKept) {
    RememberedPasswords kept(path);
    kept.setJoined(QStringLiteral("host"), 2000, {"pw", ""});
    ASSERT_TRUE(kept.save());
    ASSERT_TRUE(QFile::exists(path));
    kept.setJoined(QStringLiteral("host"), 2000, {});
    EXPECT_FALSE(kept.any());
    ASSERT_TRUE(kept.save());
    EXPECT_FALSE(QFile::exists(path));

    kept.setServed({"pw", "gm"});
    ASSERT_TRUE(kept.save());
    ASSERT_TRUE(kept.forgetAll());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(RememberedPasswords(path).any());
    EXPECT_TRUE(kept.forgetAll()) << "nothing to remove is no failure";
}

} // namespace
} // namespace tablelink
