#include "mainactions.h"

#include "icons.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

namespace {

QString translated(const MainActions::Text &text)
{
    return QCoreApplication::translate("TFormMain", text.source, text.comment);
}

} // namespace

MainActions::MainActions(QWidget &window, QList<Command> commands)
    : QObject(&window)
    , m_commands(std::move(commands))
{
    for (const Command &command : std::as_const(m_commands)) {
        auto *a = new QAction(&window);
        a->setObjectName(QString::fromLatin1(command.name));
        if (!command.shortcut.isEmpty())
            a->setShortcut(command.shortcut);
        if (command.image >= 0)
            a->setIcon(commandIcon(command.image));
        a->setShortcutContext(command.context);
        window.addAction(a);
        if (command.handler)
            connect(a, &QAction::triggered, this, command.handler);
        m_actions.append(a);
    }
}

QAction *MainActions::action(const QString &name) const
{
    for (QAction *a : m_actions) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

QAction *MainActions::operator[](const char *name) const
{
    QAction *a = action(QLatin1String(name));
    Q_ASSERT_X(a, "MainActions", name);
    return a;
}

void MainActions::fill(QMenu &menu, const QList<const char *> &names) const
{
    for (const char *name : names) {
        if (qstrcmp(name, "-") == 0)
            menu.addSeparator();
        else
            menu.addAction((*this)[name]);
    }
}

void MainActions::bind(QPushButton &button, const char *name) const
{
    QAction *a = (*this)[name];
    connect(&button, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, &button, [&button, a] {
        button.setText(a->text());
        button.setEnabled(a->isEnabled());
    });
}

void MainActions::retranslate()
{
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        const Command &command = m_commands.at(i);
        QAction *a = m_actions.at(i);
        if (command.caption.source) {
            const QString text = translated(command.caption);
            a->setText(text);
            a->setToolTip(text);
            a->setStatusTip(text);
        }
        if (command.buttonCaption.source)
            a->setIconText(translated(command.buttonCaption));
    }
}

void MainActions::setLocked(bool locked)
{
    m_locked = locked;
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(!locked);
}

void MainActions::apply(const Facts &facts)
{
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        bool enabled = true;
        switch (m_commands.at(i).rule) {
        case Rule::Always:
            continue;
        case Rule::RowSelected:
            enabled = facts.rowSelected;
            break;
        case Rule::RowChecked:
            enabled = facts.rowChecked;
            break;
        case Rule::AnyRow:
            enabled = facts.anyRow;
            break;
        case Rule::OutDirBrowsable:
            enabled = facts.outDirBrowsable;
            break;
        case Rule::OutDirExplorable:
            enabled = facts.outDirExplorable;
            break;
        }
        m_actions.at(i)->setEnabled(enabled && !m_locked);
    }
}
