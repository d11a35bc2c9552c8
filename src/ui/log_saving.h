#pragma once
// "ログを保存…": the whole chat log written to a file the user names, as HTML or as text by the
// name's suffix.

#include <QFuture>
#include <QString>

#include <deque>
#include <optional>

#include "core/base/local_time.h"
#include "core/log/log_line.h"

namespace tablelink {

// Nothing when the file was written; otherwise the reason, in the user's words. Touches no widget
// and no state, so that it can run on any thread.
std::optional<QString> saveLog(const std::deque<LogLine>& lines, const QString& path,
                               TimeStampStyle times);

// saveLog on a thread of the global pool, so that a long log does not stop the window; the lines
// are a copy. The future holds saveLog's answer.
QFuture<std::optional<QString>> saveLogAside(std::deque<LogLine> lines, QString path,
                                             TimeStampStyle times);

} // namespace tablelink
