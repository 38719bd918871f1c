/*
 * Shows local HTML files in a QTextBrowser and raises the browser control's events to the parent.
 * Navigate asks the parent first, then posts kLoadPending to itself; ClassProc answers that
 * message by calling Load. Load reads the file, rewrites the links that target another window and
 * hands the resulting Page to BrowserWidget, which serves it back through loadResource. Link
 * clicks go through Resolve and OnLinkClicked. After each event the window's life token is
 * checked, because a parent's handler may destroy the browser.
 */
#include "plat/ui/Browser.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBrowser>

#include <vector>

#include "plat/sys/Resources.h"
#include "plat/ui/Shell.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

// The text of the page shown instead of one that cannot be had, in the string table.
constexpr unsigned kCannotShowPageString = 132;
// Posted to itself: the navigation asked for is loaded once its caller has returned.
constexpr UINT kLoadPending = WM_USER + 1;
// Links that open another window are rewritten to this scheme and the link's number.
const QString kNewWindowScheme = QStringLiteral("talven-newwindow");

// html is the rewritten markup. newWindowLinks[i] holds the original, unescaped href of the link
// rewritten to "talven-newwindow:i".
struct Page {
    QString html;
    std::vector<QString> newWindowLinks;
};

// Groups 2 to 4 hold a double-quoted, single-quoted or unquoted value. The first one that took
// part is returned, or an empty string when none matched.
QString AttributeValue(const QRegularExpressionMatch& m) {
    for (int i = 2; i <= 4; ++i) {
        if (m.capturedStart(i) >= 0) return m.captured(i);
    }
    return {};
}

QString UnescapeEntities(QString text) {
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // &amp; is replaced last so that "&amp;lt;" becomes "&lt;" rather than "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The text browser forgets a link's target; mark the links whose target is another window
// so that a click on them can ask for a new window.
Page MarkNewWindowLinks(const QString& html) {
    // The attribute must start the tag text or follow whitespace, so a name such as data-target
    // does not match.
    static const QRegularExpression target(QStringLiteral("(?:^|\\s)target\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>'\"]+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression href(QStringLiteral("(?:^|\\s)href\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>'\"]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    Page page;
    qsizetype copied = 0;
    // Tags are found by hand, each scanned once, so that broken markup costs linear time.
    for (qsizetype from = 0;;) {
        const qsizetype open = html.indexOf(QLatin1String("<a"), from, Qt::CaseInsensitive);
        if (open < 0) break;
        const qsizetype close = html.indexOf(QLatin1Char('>'), open);
        if (close < 0) break;
        from = close + 1;
        // This skips tags like <abbr> or <area>, and a bare <a>. The '>' was found at or after
        // open+2, so that character exists.
        if (!html.at(open + 2).isSpace()) continue;
        const QString tag = html.sliced(open, close + 1 - open);
        // An empty target, _self, _top or _parent keeps the link in this view, so its href is left
        // as written.
        const QString where = AttributeValue(target.match(tag)).trimmed().toLower();
        if (where.isEmpty() || where == QLatin1String("_self") || where == QLatin1String("_top") ||
            where == QLatin1String("_parent")) {
            continue;
        }
        const QRegularExpressionMatch link = href.match(tag);
        if (!link.hasMatch()) continue;
        // Everything up to the old href value is copied, including its quotes, followed by a
        // quoted placeholder; copying then resumes after the old value. For example, <a
        // target=_blank href='x.html'> becomes <a target=_blank href="talven-newwindow:0">.
        page.html += QStringView(html).mid(copied, open + link.capturedStart(1) - copied);
        page.html += QStringLiteral("\"%1:%2\"").arg(kNewWindowScheme).arg(page.newWindowLinks.size());
        page.newWindowLinks.push_back(UnescapeEntities(AttributeValue(link)));
        copied = open + link.capturedEnd(1);
    }
    page.html += QStringView(html).mid(copied);
    return page;
}

struct Loaded {
    QString html;
    std::int32_t error = 0;
};

// about:blank gives an empty document and any non-file scheme gives INET_E_UNKNOWN_PROTOCOL. A
// missing path or a directory gives INET_E_RESOURCE_NOT_FOUND, and a file over kMaxPageBytes gives
// INET_E_DOWNLOAD_FAILURE. The read is capped at the same limit, and the encoding comes from the
// HTML itself or falls back to UTF-8.
Loaded ReadPage(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0 &&
        url.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0) {
        return {QStringLiteral("<html><body></body></html>"), 0};
    }
    if (!url.isLocalFile()) return {{}, INET_E_UNKNOWN_PROTOCOL};
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile()) return {{}, INET_E_RESOURCE_NOT_FOUND};
    if (info.size() > Browser::kMaxPageBytes) return {{}, INET_E_DOWNLOAD_FAILURE};
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return {{}, INET_E_RESOURCE_NOT_FOUND};
    const QByteArray bytes = file.read(Browser::kMaxPageBytes);
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    return {decoder.decode(bytes), 0};
}

QString ErrorPage(const QString& url) {
    // The string-table text is used as both the title and the first paragraph. The address is
    // HTML-escaped before it goes into the markup.
    return QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p><p>%2</p></body></html>")
        .arg(QString::fromStdString(res::LoadString(kCannotShowPageString)), url.toHtmlEscaped());
}

class BrowserWidget : public detail::Bridged<QTextBrowser> {
public:
    using Bridged::Bridged;

    void Show(const QUrl& url, Page page) {
        // page_ is set before setSource or reload because both make the widget call loadResource,
        // which answers with page_.html.
        page_ = std::move(page);
        if (source() == url) reload();
        else setSource(url, QTextDocument::HtmlResource);
    }

    // The address a clicked link leads to, and whether it asks for another window.
    std::pair<QUrl, bool> Resolve(const QUrl& link) const {
        if (link.scheme() == kNewWindowScheme) {
            // The placeholder's path is the link's index; a path that is not a number parses as 0.
            // An index out of range still asks for a new window, but with an empty address.
            const auto index = static_cast<std::size_t>(link.path().toULongLong());
            if (index < page_.newWindowLinks.size()) return {source().resolved(QUrl(page_.newWindowLinks[index])), true};
            return {QUrl(), true};
        }
        return {source().resolved(link), false};
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        // Whatever name is asked for, the HTML returned is always the prepared page.
        if (type == QTextDocument::HtmlResource) return page_.html;
        // Pictures and style sheets: local files of a sane size only.
        const QUrl url = source().resolved(name);
        if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).size() > Browser::kMaxPageBytes) return {};
        return QTextBrowser::loadResource(type, name);
    }

    // A menu only over selected text, and then the text menu.
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        const QTextCursor selection = textCursor();
        // For a menu opened from the keyboard, the caret position decides whether it appears.
        int at = selection.position();
        if (event->reason() == QContextMenuEvent::Mouse) {
            // Only a point on the text itself counts, not the empty page beside or below it.
            const QPoint inDocument = event->pos() + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
            // ExactHit gives -1 off the text, which fails the selection test below.
            at = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
        }
        // The event is accepted even when no menu is shown, so it does not go on to the parent.
        if (!selection.hasSelection() || at < selection.selectionStart() || at > selection.selectionEnd()) return;
        QMenu* menu = createStandardContextMenu(event->pos());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    Page page_;
};

// Null before CreateWidget has run or when the window holds another widget.
BrowserWidget* WidgetOf(detail::WindowImpl& impl) { return dynamic_cast<BrowserWidget*>(impl.widget.data()); }

QUrl Normalize(std::string_view url) {
    // about:blank is matched regardless of case and rewritten in lower case. Other text is
    // resolved against the current directory, with bare names taken as local files.
    const QString text = QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())).trimmed();
    if (text.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) return QUrl(QStringLiteral("about:blank"));
    return QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
}

}  // namespace

bool Browser::Create(std::uint32_t style, const Rect& rect, HWND parent, int id) {
    return Window::Create({"", style | WS_CHILD, 0, rect, parent, id, 0});
}

void Browser::CreateWidget() {
    detail::WindowImpl& impl = Impl();
    impl.native = true;
    auto* w = new BrowserWidget(&impl);
    w->setFrameShape(QFrame::NoFrame);
    w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With openLinks off, QTextBrowser only emits anchorClicked, so every click passes through the
    // handler below.
    w->setOpenLinks(false);
    w->setAcceptDrops(false);
    new detail::ViewportFilter(w, w->viewport());
    // The connection's context object is impl.connections, so the handler lives no longer than
    // that object.
    QObject::connect(w, &QTextBrowser::anchorClicked, &impl.connections, [this, w](const QUrl& link) {
        const auto [url, newWindow] = w->Resolve(link);
        const QUrl current = w->source();
        if (!newWindow && url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment)) {
            w->scrollToAnchor(url.fragment());
            return;
        }
        OnLinkClicked(url.toString().toStdString(), newWindow);
    });
    impl.widget = w;
}

LRESULT Browser::Fire(NMBROWSER& nm, UINT code) {
    nm.hdr = {GetSafeHwnd(), static_cast<std::uintptr_t>(GetDlgCtrlID()), code};
    // Sent synchronously, so any fields the parent sets in nm can be read as soon as this returns.
    return plat::SendMessage(GetParent(), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

bool Browser::Navigate(std::string_view url) {
    if (!GetSafeHwnd()) return false;
    const std::string target = Normalize(url).toString().toStdString();
    NMBROWSER nm;
    nm.url = target.c_str();
    // If the parent's handler destroys this window, the token expires and no member may be
    // touched. The result is still true.
    const std::weak_ptr<int> alive = Impl().life;
    Fire(nm, DISPID_BEFORENAVIGATE2);
    if (alive.expired() || nm.cancel) return true;
    pendingUrl_ = target;
    // Navigations made before the posted message arrives share one post, and only the last address
    // is loaded. pending_ stays false if posting fails.
    if (!pending_) pending_ = PostMessage(kLoadPending);
    return true;
}

bool Browser::Refresh() {
    if (!GetSafeHwnd() || location_.empty()) return false;
    // withEvents is false, so the parent hears nothing, even on error.
    Load(location_, false);
    return true;
}

std::string Browser::GetDocumentTitle() const {
    // Impl is only reachable from a non-const window.
    const BrowserWidget* w = WidgetOf(const_cast<Browser*>(this)->Impl());
    return w ? w->documentTitle().toStdString() : std::string();
}

void Browser::OnLinkClicked(const std::string& url, bool newWindow) {
    if (!newWindow) {
        Navigate(url);
        return;
    }
    NMBROWSER nm;
    nm.url = url.c_str();
    const std::weak_ptr<int> alive = Impl().life;
    Fire(nm, DISPID_NEWWINDOW2);
    // An empty address, from a placeholder with a bad index, stops after the event. Without a
    // Browser named in nm.newWindow, the address is opened by ShellOpen.
    if (alive.expired() || nm.cancel || url.empty()) return;
    if (auto* other = dynamic_cast<Browser*>(FromHandle(nm.newWindow))) other->Navigate(url);
    else ShellOpen(url);
}

// url is taken by value because a handler may call Navigate and overwrite pendingUrl_ while
// url.c_str() is still used.
void Browser::Load(std::string url, bool withEvents) {
    BrowserWidget* w = WidgetOf(Impl());
    if (!w) return;
    const QUrl address(QString::fromStdString(url));
    Loaded loaded = ReadPage(address);
    const std::weak_ptr<int> alive = Impl().life;
    if (loaded.error) {
        NMBROWSER nm;
        nm.url = url.c_str();
        nm.statusCode = loaded.error;
        if (withEvents) Fire(nm, DISPID_NAVIGATEERROR);
        if (alive.expired() || nm.cancel) return;
        // location_ is kept on error as well, so Refresh retries the same address.
        location_ = url;
        w->Show(address, {ErrorPage(address.toString()), {}});
        return;
    }
    location_ = url;
    w->Show(address, MarkNewWindowLinks(loaded.html));
    if (!withEvents) return;
    // The title is read after Show, once the new document has been built.
    const std::string title = GetDocumentTitle();
    NMBROWSER titleChange;
    titleChange.url = url.c_str();
    titleChange.title = title.c_str();
    Fire(titleChange, DISPID_TITLECHANGE);
    if (alive.expired()) return;
    NMBROWSER complete;
    complete.url = url.c_str();
    Fire(complete, DISPID_DOCUMENTCOMPLETE);
}

LRESULT Browser::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLoadPending) {
        // If Navigate is called during Load, pending_ is set again and a fresh message is posted.
        if (pending_) {
            pending_ = false;
            Load(pendingUrl_, true);
        }
        return 0;
    }
    return Window::ClassProc(message, wParam, lParam);
}

}  // namespace plat
