#pragma once
// A single-line field for numbers: it lets only the characters of a number be typed, and reads and
// writes its text as a number with four decimal places.

#include <QLineEdit>

#include <functional>

#include "ui/beep.h"
#include "ui/typed_keys.h"

class QKeyEvent;

namespace tablelink {

class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class TextAlignment : unsigned char { LeftJustify, RightJustify, Center };
    // May set the key to 0 to drop it, or change it.
    using KeyPressHandler = std::function<void(char32_t& key)>;

    explicit NumberEdit(QWidget* parent = nullptr, Beep& beep = systemBeep(),
                        char32_t decimalSeparator = localeDecimalSeparator());

    // The system locale's decimal separator ("." if it has none), read once.
    static char32_t localeDecimalSeparator();

    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);

    // Only what can be typed is affected; text already in the field stays as it is.
    bool integerOnly() const { return m_integerOnly; }
    void setIntegerOnly(bool integerOnly) { m_integerOnly = integerOnly; }

    // The number that the text shows, 0 when it shows none or one out of range.
    long double value() const;
    // Throws InvalidOperation, leaving the text, when the number has no fixed-point form.
    void setValue(long double value);

    char32_t decimalSeparator() const { return m_decimalSeparator; }

    // Raised for each typed character that isValidKey let through.
    void setOnKeyPress(KeyPressHandler handler) { m_onKeyPress = std::move(handler); }

    virtual bool isValidKey(char32_t key) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void keyPress(char32_t& key);
    void applyAlignment();
    void deliver(char32_t key);

    TextAlignment m_alignment = TextAlignment::RightJustify;
    bool m_integerOnly = false;
    Beep& m_beep;
    char32_t m_decimalSeparator;
    KeyPressHandler m_onKeyPress;
};

} // namespace tablelink
