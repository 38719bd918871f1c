/*
 * Implements the edit control over one of two Qt widgets, chosen once at creation: a multi-line
 * edit without ES_PASSWORD gets a QPlainTextEdit subclass, and any other edit gets a QLineEdit.
 * CreateWidget builds the widget from the window's style and text. ClassProc translates Win32
 * messages (text, selection, format rectangle, read-only, password, dialog codes) into calls on
 * whichever widget exists, found by dynamic_cast. The settingText_ flag separates program text
 * changes from user edits, so only user edits send EN_CHANGE. The format rectangle is kept in
 * formatRect_ until cleared and is reapplied as widget margins on resize, font change and
 * EM_SETRECT.
 */
#include "plat/ui/Edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <cstring>

#include "plat/ui/DC.h"
#include "plat/ui/SystemMetrics.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

// Exposes the protected margin setter of the scroll area.
class MultiLineWidget : public detail::Bridged<QPlainTextEdit> {
public:
    using Bridged::Bridged;
    // setViewportMargins is protected in QAbstractScrollArea; ApplyFormatRect needs it to inset
    // the text by the format rectangle.
    void SetMargins(int l, int t, int r, int b) { setViewportMargins(l, t, r, b); }
};

// Each returns nullptr when the widget is the other kind or absent, so callers fetch both and act
// on whichever is set.
QLineEdit* LineOf(detail::WindowImpl& impl) { return dynamic_cast<QLineEdit*>(impl.widget.data()); }
MultiLineWidget* MultiOf(detail::WindowImpl& impl) { return dynamic_cast<MultiLineWidget*>(impl.widget.data()); }

}  // namespace

bool Edit::Create(std::string_view text, std::uint32_t style, const Rect& rect, HWND parent, int id) {
    return Window::Create({std::string(text), style | WS_CHILD, 0, rect, parent, id, 0});
}

void Edit::CreateWidget() {
    detail::WindowImpl& impl = Impl();
    impl.native = true;
    const std::uint32_t style = impl.style;
    // ES_PASSWORD takes precedence over ES_MULTILINE: the password echo mode is set only on the
    // QLineEdit path.
    if ((style & ES_MULTILINE) && !(style & ES_PASSWORD)) {
        auto* w = new MultiLineWidget(&impl);
        w->setFrameShape(QFrame::NoFrame);
        // The format rectangle is where the text starts, with no margin of the document's own.
        w->document()->setDocumentMargin(0);
        // Tab moves the focus instead of inserting a tab character, in step with the dialog's Tab
        // handling.
        w->setTabChangesFocus(true);
        w->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        w->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Any horizontal scrolling style turns wrapping off; without one, lines wrap at the
        // widget's width.
        const bool noWrap = (style & (WS_HSCROLL | ES_AUTOHSCROLL)) != 0;
        w->setLineWrapMode(noWrap ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        w->setReadOnly(style & ES_READONLY);
        w->setPlainText(QString::fromStdString(impl.text));
        new detail::ViewportFilter(w, w->viewport());
        // textChanged also fires for setPlainText, so SetWidgetText raises settingText_ to keep
        // program changes from being reported.
        QObject::connect(w, &QPlainTextEdit::textChanged, &impl.connections, [this] {
            if (!settingText_) NotifyParent(EN_CHANGE);
        });
        impl.widget = w;
    } else {
        auto* w = new detail::Bridged<QLineEdit>(&impl);
        w->setFrame(false);
        w->setReadOnly(style & ES_READONLY);
        if (style & ES_PASSWORD) w->setEchoMode(QLineEdit::Password);
        w->setText(QString::fromStdString(impl.text));
        // textEdited fires only for user edits and not for setText, so this path needs no
        // settingText_ guard.
        QObject::connect(w, &QLineEdit::textEdited, &impl.connections, [this] { NotifyParent(EN_CHANGE); });
        impl.widget = w;
    }
    impl.classCursor = CursorId::IBeam;
}

std::string Edit::WidgetText() const {
    auto& impl = const_cast<Edit*>(this)->Impl();
    QLineEdit* line = LineOf(impl);
    MultiLineWidget* multi = MultiOf(impl);
    if (line) return line->text().toStdString();
    // Qt stores line breaks as '\n'; they become "\r\n" so WM_GETTEXT returns Windows line
    // endings. For example, "a\nb" becomes "a\r\nb".
    if (multi) return multi->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString();
    return {};
}

void Edit::SetWidgetText(const std::string& text) {
    QLineEdit* line = LineOf(Impl());
    MultiLineWidget* multi = MultiOf(Impl());
    settingText_ = true;
    if (line) line->setText(QString::fromStdString(text));
    // The reverse of WidgetText: "\r\n" goes back to '\n' before the text is handed to Qt.
    if (multi) multi->setPlainText(QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    settingText_ = false;
}

void Edit::ApplyFormatRect() {
    QLineEdit* line = LineOf(Impl());
    MultiLineWidget* multi = MultiOf(Impl());
    const Rect client = GetClientRect();
    // Without EM_SETRECT the whole client area is the format rectangle, which gives zero margins.
    const Rect f = formatRectSet_ ? formatRect_ : client;
    // nonClientHole is set from the same rectangle the margins come from, which keeps the two in
    // step.
    Impl().nonClientHole = f;
    // Example: a client of (0,0,200,30) with a format rectangle of (4,3,196,27) gives margins of
    // left 4, top 3, right 4 and bottom 3. A rectangle reaching outside the client is clamped to
    // 0.
    const int l = std::max(0, f.left), t = std::max(0, f.top);
    const int r = std::max(0, client.right - f.right), b = std::max(0, client.bottom - f.bottom);
    if (multi) multi->SetMargins(l, t, r, b);
    if (line) line->setTextMargins(l, t, r, b);
}

void Edit::ApplyParentColors() {
    QWidget* widget = Impl().widget;
    if (!widget) return;
    // Windows asks with WM_CTLCOLORSTATIC for an edit that cannot be typed into.
    const bool enabled = IsWindowEnabled();
    const bool staticLook = !enabled || (GetStyle() & ES_READONLY);
    PaintDC dc(GetSafeHwnd());
    dc->SetTextColor(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc->SetBkColor(GetSysColor(staticLook ? COLOR_3DFACE : COLOR_WINDOW));
    // The parent may change the DC's colours. A nonzero answer is read as a brush; zero falls back
    // to the system brush for the chosen look.
    const LRESULT answer = plat::SendMessage(GetParent(), staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                             dc->ToWParam(), static_cast<LPARAM>(GetSafeHwnd()));
    const Brush* brush = answer ? Brush::FromResult(answer) : &GetSysColorBrush(staticLook ? COLOR_3DFACE : COLOR_WINDOW);
    const auto qcolor = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, qcolor(dc->GetTextColor()));
    // A null brush makes the base transparent, so the parent's background shows through.
    palette.setColor(QPalette::Base, brush->IsNull() ? QColor(Qt::transparent) : qcolor(brush->Color()));
    // Setting an unchanged palette would paint again, and again.
    if (palette != widget->palette()) widget->setPalette(palette);
}

LRESULT Edit::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QLineEdit* line = LineOf(Impl());
    MultiLineWidget* multi = MultiOf(Impl());
    const bool multiLine = multi != nullptr;
    switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
        // Without ES_WANTRETURN, Enter belongs to the dialog, not to the text.
        if ((message == WM_KEYDOWN ? wParam == VK_RETURN : wParam == '\r') &&
            !(multiLine && (GetStyle() & ES_WANTRETURN))) {
            // The Enter key is consumed here and never goes on to Window::ClassProc.
            return 0;
        }
        break;
    case WM_SETTEXT: {
        // The base class stores the text first, then the widget is updated; SetWidgetText raises
        // settingText_, so no EN_CHANGE follows.
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        SetWidgetText(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return r;
    }
    case WM_PAINT:
        ApplyParentColors();
        break;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        // User typing changes only the widget, so impl.text is refreshed from it before the base
        // class handles the message.
        Impl().text = WidgetText();
        break;
    case WM_SIZE:
    case WM_SETFONT: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        // The margins depend on the client size, so they are recomputed after the base class has
        // applied the new size or font.
        ApplyFormatRect();
        return r;
    }
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null rectangle resets the format rectangle to the default, which is the whole client
        // area.
        if (lParam) {
            formatRect_ = *reinterpret_cast<const Rect*>(lParam);
            formatRectSet_ = true;
        } else {
            formatRectSet_ = false;
        }
        ApplyFormatRect();
        return 0;
    case EM_GETRECT:
        // Reports the stored rectangle, or the current client rectangle when none was set.
        if (lParam) *reinterpret_cast<Rect*>(lParam) = formatRectSet_ ? formatRect_ : GetClientRect();
        return 0;
    case EM_SETREADONLY:
        if (line) line->setReadOnly(wParam != 0);
        if (multi) multi->setReadOnly(wParam != 0);
        // The style bit is kept in step with the widget, so ApplyParentColors picks
        // WM_CTLCOLORSTATIC for a read-only edit.
        ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
        return 1;
    case EM_LIMITTEXT:
        // A value of 0, or anything above 32767, becomes 32767; for example, 100 sets 100 and
        // 50000 sets 32767. Only the single-line widget gets a limit.
        if (line) line->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 32767)));
        return 0;
    case EM_SETPASSWORDCHAR:
        if (line) {
            line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
            // The character reaches Qt through the lineedit-password-character style property. A
            // value of 0 returns to normal echo and clears the style sheet.
            line->setStyleSheet(wParam ? QStringLiteral("lineedit-password-character: %1").arg(wParam) : QString());
        }
        return 0;
    case EM_GETPASSWORDCHAR:
        // Answers '*' whenever the edit is masking, whatever character was set.
        return line && line->echoMode() == QLineEdit::Password ? '*' : 0;
    case EM_SETSEL: {
        // (0, -1) selects everything; a start of -1 removes the selection.
        const auto length = static_cast<std::intptr_t>(line ? line->text().size() : multi ? multi->toPlainText().size() : 0);
        const auto start = static_cast<std::intptr_t>(wParam);
        const auto end = static_cast<std::intptr_t>(lParam);
        // Worked cases with a length of 10: (0, -1) selects 0..10, (3, 20) selects 3..10, and a
        // start of -1 puts both ends at 10, leaving only a caret at the end.
        const int from = static_cast<int>(start < 0 ? length : std::min(start, length));
        const int to = static_cast<int>(start < 0 ? length : end < 0 ? length : std::min(end, length));
        // setSelection takes a start and a length; when end is before start the length is
        // negative, which selects backwards.
        if (line) line->setSelection(from, to - from);
        if (multi) {
            QTextCursor cursor = multi->textCursor();
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            multi->setTextCursor(cursor);
        }
        return 0;
    }
    case EM_GETSEL: {
        int start = 0, end = 0;
        if (line) {
            // Without a selection, both ends report the caret position.
            start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            end = line->hasSelectedText() ? line->selectionEnd() : start;
        }
        if (multi) {
            start = multi->textCursor().selectionStart();
            end = multi->textCursor().selectionEnd();
        }
        // The two positions are packed as the low and high 16-bit words of the result.
        return MAKELPARAM(start, end);
    }
    case EM_REPLACESEL: {
        const QString text = QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
        // Both insert calls replace the current selection, or insert at the caret when nothing is
        // selected.
        if (line) line->insert(text);
        if (multi) multi->insertPlainText(text);
        return 0;
    }
    case WM_GETDLGCODE: {
        Window::ClassProc(message, wParam, lParam);
        // Window::ClassProc is still called, but its answer is replaced by this code.
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        // A multi-line edit keeps every key but those the dialog needs: Tab, Esc, and Enter
        // unless it adds lines (ES_WANTRETURN).
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        const bool dialogKey = msg && msg->message == WM_KEYDOWN &&
                               (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE ||
                                (msg->wParam == VK_RETURN && !(GetStyle() & ES_WANTRETURN)));
        // A single-line edit never claims DLGC_WANTALLKEYS.
        if (multiLine && !dialogKey) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case EM_GETLINECOUNT:
        // Each paragraph is one QTextDocument block, so with wrapping on this counts hard lines,
        // not wrapped display lines.
        return multi ? multi->document()->blockCount() : 1;
    default:
        break;
    }
    return Window::ClassProc(message, wParam, lParam);
}

}  // namespace plat
