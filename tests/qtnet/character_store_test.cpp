#include "qtnet/character_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tablelink {
namespace {

TEST(CharacterStore, KeepsOneReadableFilePerCharacterAndNamesThoseItCannotRead) {
    const QTemporaryDir dir;
    const CharacterStore store(dir.filePath(QStringLiteral("characters")).toStdString());
    Character butler{"執事",
                     "#336699",
                     "CCB<=60 【目星】\n//DB=+1D4",
                     {{"STR", "15", {}}},
                     {{"HP", "11", "11"}}};
    // Names whose readable parts are the same are kept apart.
    const Character slash{"a/b", "", "1D6", {}, {}};
    const Character underscore{"a_b", "", "2D6", {}, {}};
    for (const Character& c : {butler, slash, underscore})
        ASSERT_FALSE(store.save(c));
    EXPECT_NE(store.pathOf("a/b"), store.pathOf("a_b"));

    QFile broken(dir.filePath(QStringLiteral("characters/broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"kind\":\"character\",");
    broken.close();

    butler.palette += "\n1D100";
    ASSERT_FALSE(store.save(butler)); // replaces its file
    CharacterStore::Loaded loaded = store.load();
    ASSERT_EQ(loaded.characters.size(), 3u);
    EXPECT_NE(std::find(loaded.characters.begin(), loaded.characters.end(), butler),
              loaded.characters.end());
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("broken.json: JSON として読めません"), std::string::npos);

    ASSERT_FALSE(store.remove("a/b"));
    loaded = store.load();
    EXPECT_EQ(loaded.characters.size(), 2u);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("characters/broken.json"))));
}

} // namespace
} // namespace tablelink
