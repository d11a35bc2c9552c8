/*
 * Each function joins fixed text with the values it is given and returns a new string. The values
 * go in byte for byte, without a check, and no state is kept between calls.
 */
#include "core/base/error_texts.h"

namespace tablelink {

// The description "refused" with number 61 and api "connect" ends the text in "refused (61) [API
// 'connect']".
std::string socketErrorText(std::string_view description, int number, std::string_view api) {
    std::string text = "Windows ソケットエラー： ";
    text += description;
    text += " (" + std::to_string(number) + ") [API '";
    text += api;
    text += "']";
    return text;
}

std::string indexOutOfRangeText(int index) {
    return "リストのインデックスが範囲を超えています (" + std::to_string(index) + ")";
}

std::string lineTooLongText(std::size_t maxBytes) {
    return "行が長すぎます (最大 " + std::to_string(maxBytes) + " バイト)";
}

std::string notIntegerText(std::string_view text) {
    std::string result = "'";
    result += text;
    result += "' は整数ではありません";
    return result;
}

std::string withFullStop(std::string text) {
    // Without the cast, the bytes of a multi-byte character would be negative where char is signed
    // and would count as below '.'. So "failed" gains a full stop, "failed!" does not, and empty
    // text stays empty.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::string webListenFailedText(int port, std::string_view reason) {
    return "Web ページのポート " + std::to_string(port) + " を開けませんでした (" +
           std::string(reason) + ")";
}

} // namespace tablelink

namespace tablelink {

// The two fingerprints stand on lines of their own so that they can be compared by eye. Host and
// port appear twice: joined by a colon to name the server, and parted by a blank to name the line
// to delete from `knownServers`.
std::string changedCertificateText(std::string_view host, int port, std::string_view remembered,
                                   std::string_view presented, std::string_view knownServers) {
    const std::string where = std::string(host) + ":" + std::to_string(port);
    return "サーバー " + where +
           " の証明書が前回と違うため、接続しませんでした。\n"
           "前回の SHA-256: " +
           std::string(remembered) + "\n今回の SHA-256: " + std::string(presented) +
           "\n別の誰かがこのサーバーになりすましているか、サーバーが証明書を作り直したかの"
           "どちらかです。ゲームマスターに別の手段で今回の値を確かめ、正しいときだけ " +
           std::string(knownServers) + " から " + std::string(host) + " " +
           std::to_string(port) + " の行を消して接続し直してください。";
}

} // namespace tablelink
