#pragma once
// The whole chat log as one document to save: a self-contained HTML5 page (inline style, no
// scripts, no other files) or plain text. Every byte of a line is shown as text, never as markup.

#include "core/base/local_time.h"
#include "core/log/log_line.h"

#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

enum class ExportFormat { Html, Text };

struct ExportOptions {
    ExportFormat format = ExportFormat::Html;
    TimeStampStyle times = TimeStampStyle::Minutes;
    std::string title = "tablelink ログ";
};

// ".html" or ".htm" (in any case) is HTML; any other name is text.
ExportFormat exportFormatOf(std::string_view fileName);

// Time and space linear in the log's size.
std::string exportLog(const std::vector<LogLine>& lines, const ExportOptions& options);

// `bytes` as HTML text: made one line of UTF-8 (see line_text.h), then &, <, >, " and ' escaped.
void appendHtmlText(std::string& out, std::string_view bytes);

} // namespace tablelink
