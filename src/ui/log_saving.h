#pragma once
// "ログを保存…": the whole chat log written to a file the user names, as HTML or as text by the
// name's suffix.

#include <QString>

#include <deque>
#include <optional>

#include "core/base/local_time.h"
#include "core/log/log_line.h"

namespace tablelink {

// Nothing when the file was written; otherwise the reason, in the user's words.
std::optional<QString> saveLog(const std::deque<LogLine>& lines, const QString& path,
                               TimeStampStyle times);

} // namespace tablelink
