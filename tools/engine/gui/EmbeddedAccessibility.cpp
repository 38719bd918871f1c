#include "EmbeddedAccessibility.h"

#include <QAccessibleObject>
#include <QGuiApplication>
#include <QWindow>

namespace Morvane {

namespace {

class EngineApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + static_cast<int>(Embedded().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int topLevel = QAccessibleApplication::childCount();
        if (index < topLevel)
            return QAccessibleApplication::child(index);
        const QList<QWindow*> embedded = Embedded();
        return index - topLevel < embedded.size() ? embedded[index - topLevel]->accessibleRoot() : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<QWindow*> embedded = Embedded();
        for (int i = 0; i < embedded.size(); ++i) {
            if (embedded[i]->accessibleRoot() == child)
                return QAccessibleApplication::childCount() + i;
        }
        return QAccessibleApplication::indexOfChild(child);
    }

private:
    // Our windows put into another program's window.
    static QList<QWindow*> Embedded()
    {
        QList<QWindow*> embedded;
        for (QWindow* window : QGuiApplication::allWindows()) {
            if (window->parent() && window->parent()->type() == Qt::ForeignWindow)
                embedded.append(window);
        }
        return embedded;
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    return object && object == QCoreApplication::instance() ? new EngineApplicationAccessible : nullptr;
}

}  // namespace

void InstallEmbeddedAccessibility()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(&Factory);
    installed = true;
}

}  // namespace Morvane
