// SPDX-License-Identifier: MIT
#include "accessibility.h"

#include "activatablelabel.h"
#include "progressdisplay.h"
#include "statusannouncer.h"
#include "tabstrip.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>

namespace tessik::window {

namespace {

const QString PressAction = QAccessibleActionInterface::pressAction();

class ActivatableAccessible final : public QAccessibleWidget
{
public:
    explicit ActivatableAccessible(ActivatableLabel *label)
        : QAccessibleWidget(label, label->accessibleRole())
    {
        addControllingSignal(QStringLiteral("activated()"));
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const ActivatableLabel *>(widget());
        if (t == QAccessible::Name)
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return { PressAction }; }

    void doAction(const QString &action) override
    {
        if (action == PressAction && widget()->isEnabled())
            static_cast<ActivatableLabel *>(widget())->activate();
    }
};

class TabStripAccessible;

// One tab of the strip. It has no object of its own; the strip's interface owns it.
class PageTabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PageTabAccessible(TabStrip *strip, int tab)
        : m_strip(strip)
        , m_tab(tab)
    {
    }

    bool isValid() const override { return !m_strip.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        const TabStrip *strip = m_strip.data();
        return strip ? strip->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_strip); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? TabStrip::tabName(m_tab) : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const TabStrip *strip = m_strip.data();
        if (!strip)
            return {};
        const QRect band = strip->tabRect(m_tab);
        return QRect(strip->mapToGlobal(band.topLeft()), band.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const TabStrip *strip = m_strip.data();
        if (!strip)
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = strip->current() == m_tab;
        s.focused = s.selected && strip->hasFocus();
        s.invisible = !strip->isVisible();
        s.disabled = !strip->isEnabled();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return { PressAction }; }
    void doAction(const QString &action) override
    {
        TabStrip *strip = m_strip.data();
        if (action == PressAction && strip && strip->isEnabled())
            emit strip->tabChosen(m_tab);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TabStrip> m_strip;
    int m_tab;
};

class TabStripAccessible final : public QAccessibleWidget
{
public:
    explicit TabStripAccessible(TabStrip *strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList)
    {
        for (int tab = 0; tab < TabCount; ++tab)
            m_tabs[static_cast<size_t>(tab)]
                = QAccessible::registerAccessibleInterface(new PageTabAccessible(strip, tab));
    }
    ~TabStripAccessible() override
    {
        for (const QAccessible::Id id : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return TabCount; }
    QAccessibleInterface *child(int index) const override
    {
        return index >= 0 && index < TabCount ? QAccessible::accessibleInterface(m_tabs[static_cast<size_t>(index)])
                                              : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int tab = 0; tab < TabCount; ++tab) {
            if (QAccessible::accessibleInterface(m_tabs[static_cast<size_t>(tab)]) == child)
                return tab;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int tab = 0; tab < TabCount; ++tab) {
            if (static_cast<const TabStrip *>(widget())->tabRect(tab).contains(local))
                return child(tab);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        return widget()->hasFocus() ? child(static_cast<const TabStrip *>(widget())->current()) : nullptr;
    }

private:
    std::array<QAccessible::Id, TabCount> m_tabs {};
};

class ProgressAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ProgressAccessible(ProgressDisplay *display)
        : QAccessibleWidget(display, QAccessible::ProgressBar)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        if (t == QAccessible::Value)
            return QStringLiteral("%1%").arg(display()->percent());
        return QAccessibleWidget::text(t);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return display()->percent(); }
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const ProgressDisplay *display() const { return static_cast<const ProgressDisplay *>(widget()); }
};

class NamedListAccessible final : public QAccessibleWidget
{
public:
    explicit NamedListAccessible(NamedComboBox *list)
        : QAccessibleWidget(list, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return list()->accessibleName();
        if (t == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The list of entries, as the toolkit's list shows it.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return { showMenuAction() }; }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() && list()->isEnabled())
            list()->showPopup();
    }

private:
    NamedComboBox *list() const { return static_cast<NamedComboBox *>(widget()); }
};

class AnnouncerAccessible final : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(StatusAnnouncer *announcer)
        : QAccessibleWidget(announcer, QAccessible::AlertMessage)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const StatusAnnouncer *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *windowInterfaces(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<NamedComboBox *>(object))
        return new NamedListAccessible(list);
    if (auto *announcer = qobject_cast<StatusAnnouncer *>(object))
        return new AnnouncerAccessible(announcer);
    if (auto *strip = qobject_cast<TabStrip *>(object))
        return new TabStripAccessible(strip);
    if (auto *label = qobject_cast<ActivatableLabel *>(object))
        return new ActivatableAccessible(label);
    if (auto *display = qobject_cast<ProgressDisplay *>(object))
        return new ProgressAccessible(display);
    return nullptr;
}

QAccessible::UpdateHandler eventWatcher = nullptr;

} // namespace

void tellAssistiveTechnology(QAccessibleEvent &event)
{
    QAccessible::updateAccessibility(&event);
    if (eventWatcher)
        eventWatcher(&event);
}

void setAccessibleEventWatcher(QAccessible::UpdateHandler watcher)
{
    eventWatcher = watcher;
}

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowInterfaces);
        return true;
    }();
    (void)installed;
}

} // namespace tessik::window
