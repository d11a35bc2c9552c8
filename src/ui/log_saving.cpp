#include "ui/log_saving.h"

#include <QFileInfo>
#include <QSaveFile>

#include <vector>

#include "core/log/log_export.h"

namespace tablelink {

std::optional<QString> saveLog(const std::deque<LogLine>& lines, const QString& path,
                               TimeStampStyle times) {
    ExportOptions options;
    options.format = exportFormatOf(QFileInfo(path).fileName().toStdString());
    // An export without times would lose what the file log keeps.
    options.times = times == TimeStampStyle::None ? TimeStampStyle::Minutes : times;
    const std::string document =
        exportLog(std::vector<LogLine>(lines.begin(), lines.end()), options);
    // Written aside and renamed, so that a failure leaves an earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(document.data(), static_cast<qint64>(document.size())) !=
            static_cast<qint64>(document.size()) ||
        !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace tablelink
