#include "core/log/log_export.h"

#include "core/base/line_text.h"
#include "core/base/speaker_split.h"
#include "core/log/log_colours.h"
#include "core/log/speaker_colour.h"

#include <algorithm>

namespace tablelink {

namespace {

// The page is drawn on white, as a browser shows it by default.
constexpr Background PageBackground = Background::Light;

const char* kindClass(LogLineKind kind) {
    switch (kind) {
    case LogLineKind::Chat:
        return nullptr;
    case LogLineKind::Notice:
        return "notice";
    case LogLineKind::DiceSuccess:
        return "success";
    case LogLineKind::DiceFailure:
        return "failure";
    case LogLineKind::DiceSecret:
        return "secret";
    }
    return nullptr;
}

void appendRule(std::string& out, std::string_view selector, Rgb colour) {
    out.append(selector).append("{color:").append(hexText(colour)).append(";}\n");
}

void appendStyle(std::string& out) {
    out += "<style>\n"
           "body{background:#ffffff;color:#000000;font-family:sans-serif;}\n"
           ".log p{margin:0;white-space:pre-wrap;overflow-wrap:anywhere;}\n";
    appendRule(out, ".time", timeStampColour(PageBackground));
    for (const LogLineKind kind : {LogLineKind::Notice, LogLineKind::DiceSuccess,
                                   LogLineKind::DiceFailure, LogLineKind::DiceSecret})
        appendRule(out, std::string(".") + kindClass(kind), *lineKindColour(kind, PageBackground));
    const SpeakerPalette& palette = speakerPalette(PageBackground);
    for (std::size_t i = 0; i < palette.size(); ++i)
        appendRule(out, ".c" + std::to_string(i), palette[i]);
    out += "</style>\n";
}

void appendHtmlLine(std::string& out, const LogLine& line, TimeStampStyle times) {
    const char* kind = kindClass(line.kind);
    const bool notice = line.kind == LogLineKind::Notice;
    out += notice ? "<p class=\"notice\">" : "<p>";
    if (times != TimeStampStyle::None) {
        out += "<span class=\"time\">";
        appendTimeStamp(out, line.time, times);
        out += "</span> ";
    }
    const SpeakerSplit split =
        notice ? SpeakerSplit{std::nullopt, line.text} : splitSpeaker(line.text);
    if (split.speaker) {
        out += "<span class=\"c" + std::to_string(speakerColourIndex(*split.speaker)) + "\">";
        appendHtmlText(out, *split.speaker);
        out += "</span>";
        out += SpeakerSeparator;
    }
    if (kind && !notice) {
        out.append("<span class=\"").append(kind).append("\">");
        appendHtmlText(out, split.text);
        out += "</span>";
    } else {
        appendHtmlText(out, split.text);
    }
    out += "</p>\n";
}

std::string exportHtml(const std::vector<LogLine>& lines, const ExportOptions& options) {
    std::string out;
    out.reserve(1024 + lines.size() * 96);
    out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendHtmlText(out, options.title);
    out += "</title>\n";
    appendStyle(out);
    out += "</head>\n<body>\n<div class=\"log\">\n";
    for (const LogLine& line : lines)
        appendHtmlLine(out, line, options.times);
    out += "</div>\n</body>\n</html>\n";
    return out;
}

std::string exportText(const std::vector<LogLine>& lines, const ExportOptions& options) {
    std::string out;
    out.reserve(lines.size() * 64);
    for (const LogLine& line : lines) {
        if (options.times != TimeStampStyle::None) {
            appendTimeStamp(out, line.time, options.times);
            out += ' ';
        }
        appendLineText(out, line.text);
        out += '\n';
    }
    return out;
}

} // namespace

ExportFormat exportFormatOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return ExportFormat::Text;
    std::string suffix(fileName.substr(dot + 1));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return suffix == "html" || suffix == "htm" ? ExportFormat::Html : ExportFormat::Text;
}

std::string exportLog(const std::vector<LogLine>& lines, const ExportOptions& options) {
    return options.format == ExportFormat::Html ? exportHtml(lines, options)
                                                : exportText(lines, options);
}

void appendHtmlText(std::string& out, std::string_view bytes) {
    const std::string clean = lineText(bytes);
    for (const char c : clean) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace tablelink
