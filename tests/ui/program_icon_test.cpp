// The icon built into the program: a static library's resources are easily lost at linking.
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace tablelink {
namespace {

TEST(ProgramIcon, EverySizeIsBuiltIntoTheProgram) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image(QStringLiteral(":/tablelink/icons/tablelink-%1.png").arg(size));
        EXPECT_EQ(image.size(), QSize(size, size)) << size;
    }
}

} // namespace
} // namespace tablelink
