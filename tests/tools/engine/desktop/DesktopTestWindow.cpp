// A window for the desktop tests to type into, click and look at. It writes what happens to
// it, one line each, to the file named by its first argument:
//   text <the field's text>            clicked <square> <x> <y> <button>    released <square> <x> <y> <button>
//   wheel <up|down>                    active <window title>                second shown
// Its second argument is a picture file shown at kPictureAt; its third the milliseconds
// after which a second window appears. At start it puts kWindowClipboard on the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "DesktopTestLayout.h"

namespace {

QFile* logFile = nullptr;

void Note(const QString& line)
{
    logFile->write((line + "\n").toUtf8());
    logFile->flush();
}

// The coloured squares, side by side; clicks on them are noted with the square's name.
class Squares : public QWidget {
public:
    explicit Squares(QWidget* parent) : QWidget(parent) { setFixedSize(kSquareSize * 3 + kSquareGap * 2, kSquareSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < 3; ++i)
            painter.fillRect(i * (kSquareSize + kSquareGap), 0, kSquareSize, kSquareSize, QColor::fromRgb(kSquares[i].rgb));
    }
    void mousePressEvent(QMouseEvent* event) override { NoteButton("clicked", event); }
    void mouseReleaseEvent(QMouseEvent* event) override { NoteButton("released", event); }
    void wheelEvent(QWheelEvent* event) override { Note(event->angleDelta().y() > 0 ? "wheel up" : "wheel down"); }

private:
    void NoteButton(const char* what, QMouseEvent* event)
    {
        const QPoint at = event->position().toPoint();
        const int square = at.x() / (kSquareSize + kSquareGap);
        const int inside = at.x() - square * (kSquareSize + kSquareGap);
        const QString name = square < 3 && inside < kSquareSize ? kSquares[square].name : "none";
        Note(QString("%1 %2 %3 %4 %5").arg(what, name).arg(inside).arg(at.y()).arg(static_cast<int>(event->button())));
    }
};

class TestWindow : public QWidget {
public:
    TestWindow(const QString& title, const QRect& place)
    {
        setWindowTitle(title);
        setGeometry(place);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            Note("active " + windowTitle());
        return QWidget::event(event);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    QFile log(argv[1]);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 3;
    logFile = &log;

    TestWindow window(kMainTitle, QRect(kMainAt.x, kMainAt.y, kMainSize.x, kMainSize.y));
    auto* field = new QLineEdit(&window);
    field->setGeometry(kFieldAt.x, kFieldAt.y, kFieldSize.x, kFieldSize.y);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) { Note("text " + text); });
    (new Squares(&window))->move(kSquaresAt.x, kSquaresAt.y);
    auto* picture = new QLabel(&window);
    picture->setPixmap(QPixmap(argv[2]));
    picture->move(kPictureAt.x, kPictureAt.y);
    picture->adjustSize();
    window.show();
    window.activateWindow();
    field->setFocus();
    QApplication::clipboard()->setText(kWindowClipboard);

    TestWindow second(kSecondTitle, QRect(kSecondAt.x, kSecondAt.y, 200, 100));
    QTimer::singleShot(std::atoi(argv[3]), [&] {
        second.show();
        Note("second shown");
    });
    return QApplication::exec();
}
