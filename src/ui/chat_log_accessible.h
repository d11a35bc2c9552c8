#pragma once
// The chat log as a screen reader reads it. The view draws its lines itself, so Qt knows nothing
// of them: this gives the view a list of its lines, one item each with its text as shown
// ("12:03 花子 : text"), and the whole log as one read-only text, lines apart by line feeds, with
// the user's selection and where a character stands, so that a reader can read it line by line
// or in full. New lines are told as inserted text and new items, for a reader to announce them;
// lines the log drops and a cleared log as removed text.
//
// Nothing is counted or built for a screen reader while none listens.

#include <QString>

class QAccessibleEvent;

namespace tablelink {

class ChatLogView;

// Makes Qt ask this file for the interface of every chat log view; once is enough.
void installChatLogAccessibility();

// Lines from `fromIndex` to the view's last were appended.
void tellLinesAppended(ChatLogView& view, int fromIndex);
// What a screen reader is told when the oldest `count` lines go: taken before they go.
QString textOfOldestLines(const ChatLogView& view, int count);
// Those lines have gone, `text` being what textOfOldestLines gave for them.
void tellLinesDropped(ChatLogView& view, const QString& text);
// The user's selection moved.
void tellSelectionMoved(ChatLogView& view);

// Where no platform listens (an accessibility checker, a test offscreen), what is told goes to
// `recipient` instead of to Qt; nullptr: to Qt again.
using ChatLogAccessibilityRecipient = void (*)(QAccessibleEvent* event);
void setChatLogAccessibilityRecipient(ChatLogAccessibilityRecipient recipient);

} // namespace tablelink
