#include "ui/log_saving.h"

#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

#include <memory>
#include <utility>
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

QFuture<std::optional<QString>> saveLogAside(std::deque<LogLine> lines, QString path,
                                             TimeStampStyle times) {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> answer = promise->future();
    promise->start();
    // The application waits for the pool's threads as it ends, so a save begun is finished.
    QThreadPool::globalInstance()->start(
        [promise, lines = std::move(lines), path = std::move(path), times] {
            promise->addResult(saveLog(lines, path, times));
            promise->finish();
        });
    return answer;
}

} // namespace tablelink
