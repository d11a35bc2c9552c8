/*
 * Each notice is a new string of fixed text around the values given. Names, paths and reasons are
 * copied byte for byte, so making them fit to show is left to whoever draws or writes the notice.
 * Short texts go through concat, nested for four pieces; longer ones are appended step by step.
 */
#include "core/base/notice_texts.h"

namespace tablelink {

namespace {
// Both lengths are reserved first, so the text is not moved while it grows. Nested calls may pass
// a temporary string as a view: it lives until the outer call has copied it.
std::string concat(std::string_view a, std::string_view b) {
    std::string text;
    text.reserve(a.size() + b.size());
    text.append(a).append(b);
    return text;
}
} // namespace

std::string joinedNotice(std::string_view name) {
    return concat(name, " が参加しました");
}

std::string leftNotice(std::string_view name) {
    return concat(name, " が退出しました");
}

// "A" and "B" give "A → B に名前を変更しました".
std::string renamedNotice(std::string_view oldName, std::string_view newName) {
    return concat(concat(oldName, " → "), concat(newName, " に名前を変更しました"));
}

std::string gameMasterNotice(std::string_view name) {
    return concat(name, " がゲームマスターになりました");
}

std::string serverStartedNotice(int port) {
    return "サーバーを開始しました (ポート " + std::to_string(port) + ")";
}

std::string webPageNotice(int port) {
    return "Web ページを公開しました (ポート " + std::to_string(port) + ")";
}

// Nothing is compared here: the caller has already decided whether the certificate is new or the
// remembered one. Only the first text asks the player to confirm the value.
std::string serverCertificateNotice(std::string_view fingerprint, bool firstSeen) {
    const std::string shown = "証明書 SHA-256: " + std::string(fingerprint);
    if (firstSeen)
        return "暗号化して接続しました。初めてのサーバーです。" + shown +
               " — ゲームマスターに別の手段で同じ値か確かめてください (次からはこの値で確かめます)";
    return "暗号化して接続しました (" + shown + "、前回と同じ)";
}

std::string servingCertificateNotice(std::string_view fingerprint) {
    return "暗号化して待ち受けます。参加者に伝える証明書 SHA-256: " + std::string(fingerprint);
}

std::string unsendableLineNotice(std::string_view codePage) {
    return std::string(codePage) + " で送れない文字があります。送信しませんでした";
}

// `other` appears twice, first as what the table seems to use and then as the setting to choose.
std::string serverCodePageNotice(std::string_view chosen, std::string_view other) {
    std::string text = "サーバーの文字は ";
    text.append(chosen)
        .append(" として読めません。このテーブルは ")
        .append(other)
        .append(" のようです: 接続ダイアログの Code page (--encoding) を ")
        .append(other)
        .append(" にして接続し直してください");
    return text;
}

// Here the advice turns round: the participant is to change to `chosen`, this server's code page,
// and `other` is only what they seem to use now. In both notices it is the client that changes its
// setting.
std::string participantCodePageNotice(std::string_view name, std::string_view chosen,
                                      std::string_view other) {
    const std::string_view who = name.empty() ? std::string_view("参加前の接続") : name;
    std::string text(who);
    text.append(" の文字は ")
        .append(chosen)
        .append(" として読めません。")
        .append(who)
        .append(" は ")
        .append(other)
        .append(" で接続しているようです: ")
        .append(who)
        .append(" の接続ダイアログの Code page (--encoding) を ")
        .append(chosen)
        .append(" にして接続し直してもらってください");
    return text;
}

std::string logFolderFailedNotice(std::string_view folder, std::string_view reason) {
    return concat(concat("ログのフォルダーを作成できません: ", folder), concat(": ", reason));
}

std::string logWriteFailedNotice(std::string_view path, std::string_view reason) {
    return concat(concat("ログを書き込めません: ", path), concat(": ", reason));
}

// The size is written out as text here and in logContinuedText, not taken from a constant, so the
// two have to be changed together.
std::string logFileFullText(std::string_view path) {
    return concat(
        concat("ログファイルが 1 GiB に達しました。続きは新しいファイルに書きます: ", path), "");
}

// The full file comes first and the one that goes on comes after the arrow.
std::string logContinuedText(std::string_view full, std::string_view next) {
    return concat(concat("ログファイルが 1 GiB に達しました: ", full), concat(" → 続き: ", next));
}

} // namespace tablelink
