/*
 * Builds a pointed popup menu from sections of entries and runs it from opening to dismissal.
 * open() has buildContent() turn the sections into headings, buttons and dividing lines, then
 * shows that content in a new popup and subscribes to the application's events. A clicked entry
 * goes through close() before its own action. Cleanup hangs on the popup's dismissal callback,
 * which drops the subscription, tells the owner and schedules the popup for deletion. The popup
 * and its content are held through QPointer, so they read as null once destroyed.
 */
#include "FilesMenuPopup.h"

#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace brenlow {

namespace {

constexpr int kColumns = 3;
constexpr double kAdditionalWidth = 50;
constexpr double kElevation = 15;

QWidget *heading(const FilesMenuLook &look, const QString &key, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 0);
    // With blanks the layout gap is 0 and the three spaces put before the text below do the
    // separating; otherwise the gap is 8 pixels and the text has no prefix.
    layout->setSpacing(look.blanksBeforeHeading ? 0 : 8);
    auto *icon = new QLabel(row);
    icon->setPixmap(renderSvg(look.headingIcon, QSizeF(24, 24), QColor(), row->devicePixelRatioF()));
    auto *text = new QLabel((look.blanksBeforeHeading ? QStringLiteral("   ") : QString()) + translate(key), row);
    text->setStyleSheet(QStringLiteral("color: black; font-size: 20px; font-weight: 700;"));
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

// An entry's rounded rectangle, and the keyboard's ring along it.
constexpr qreal kEntryCornerRadius = 6;

// An entry of the menu. The menu's one mark is the light fill of the entry
// that holds the keyboard (which the pointer moved over an entry gives it:
// CustomPointedPopup2's menu), drawn under the entry's own look; with a focus
// from the keyboard, the ring runs along it.
class MenuEntry : public FocusRingButton {
public:
    MenuEntry(const QString &text, QWidget *parent) : FocusRingButton(text, kEntryCornerRadius, parent) {}

protected:
    void paintMark(QPainter &p) const
    {
        // A disabled entry is left without the fill even if it still holds the focus.
        if (!hasFocus() || !isEnabled())
            return;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xf3, 0xe6));
        p.drawRoundedRect(QRectF(rect()), kEntryCornerRadius, kEntryCornerRadius);
        p.restore();
    }
    void paintEvent(QPaintEvent *event) override
    {
        {
            // This painter has its own scope so that it ends before the base class opens another
            // one: a widget can have only one active painter at a time.
            QPainter p(this);
            paintMark(p);
        }
        FocusRingButton::paintEvent(event);
    }
};

// An entry that fills the menu's width: its icon and text from the start edge
// (the style sheet's "text-align" mirrors the icon but not the text).
class FullWidthEntry : public MenuEntry {
public:
    using MenuEntry::MenuEntry;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The base paintEvent is not called here, so one painter does it all, in this order: the
        // fill, the button's box, the focus ring, then icon and text on top.
        QStylePainter p(this);
        paintMark(p);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Text and icon are taken out of the option so that the style draws only the box; both are
        // drawn by hand below. The focus state goes too, or the style's own frame could show
        // beside the ring.
        option.text.clear();
        option.icon = QIcon();
        option.state &= ~QStyle::State_HasFocus;
        p.drawControl(QStyle::CE_PushButton, option);
        if (FocusRing::keyboardFocusOn(this))
            FocusRing::paint(p, QRectF(rect()), kEntryCornerRadius);
        constexpr int kPadding = 14;
        constexpr int kGap = 8;
        int start = kPadding;
        if (!icon().isNull()) {
            // The box is worked out for left to right and then mirrored. In an entry 200 wide and
            // 36 high, a 24 by 24 icon stands at x 14, y 6; right to left it stands at x 162.
            const QRect box = QStyle::visualRect(layoutDirection(), rect(),
                                                 QRect(start, (height() - iconSize().height()) / 2, iconSize().width(),
                                                       iconSize().height()));
            icon().paint(&p, box, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
            start += iconSize().width() + kGap;
        }
        // With that icon the text starts at 14 + 24 + 8 = 46 and ends 14 before the far edge;
        // without an icon it starts at 14. Mirroring swaps the two margins.
        const QRect textBox = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(start, 0, -kPadding, 0));
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // The side is already chosen by direction here. AlignAbsolute keeps Qt from swapping left
        // and right a second time in a right-to-left layout.
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft),
                   text());
    }
};

QPushButton *entryButton(const FilesMenuLook &look, const FilesMenuEntry &entry, QWidget *parent)
{
    QPushButton *button = look.fullWidthEntries ? new FullWidthEntry(translate(entry.textKey), parent)
                                                : new MenuEntry(translate(entry.textKey), parent);
    button->setObjectName(entry.objectName);
    button->setAccessibleName(entry.accessibleName.isEmpty() ? translate(entry.textKey) : entry.accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setMinimumHeight(36);
    if (!entry.icon.isEmpty()) {
        button->setIcon(QIcon(renderSvg(entry.icon, QSizeF(24, 24), QColor(), parent->devicePixelRatioF())));
        button->setIconSize(QSize(24, 24));
    }
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: black; font-size: 15px; border: 2px solid transparent; border-radius: 6px;"
                       " padding: 2px 12px;%1 }"
                       "QPushButton:disabled { color: #9E9E9E; }")
            .arg(look.fullWidthEntries ? QStringLiteral(" text-align: left;") : QString()));
    button->setEnabled(entry.enabled);
    return button;
}

} // namespace

FilesMenuSection saveOpenSection(const QString &headingKey, const QString &prefix, std::function<void()> save,
                                 std::function<void()> open, int lineLength, bool withHeading)
{
    // The object name is built from the untranslated key, so looking a button up by name works in
    // every language. An empty accessible name makes entryButton() fall back to the translated
    // text.
    auto entry = [&](const QString &key, std::function<void()> action) {
        return FilesMenuEntry{prefix + key,
                              withHeading ? translate(headingKey) + QLatin1Char(' ') + translate(key) : QString(),
                              {},
                              key,
                              true,
                              std::move(action)};
    };
    return {headingKey, {entry(QStringLiteral("Save"), std::move(save)), entry(QStringLiteral("Open"), std::move(open))},
            lineLength};
}

FilesMenuSection lessonPlansSection(const QString &objectName, bool enabled, std::function<void()> action)
{
    // The empty heading key leaves out the heading, and the length 0 gives a line across the whole
    // menu if another section follows.
    return {{},
            {{objectName, {}, QStringLiteral("assets/svg/DataLogging/general/lessonPlan.svg"),
              QStringLiteral("Lesson_Plans"), enabled, std::move(action)}},
            0};
}

bool lessonPlansAllowed()
{
    // With no controller registered the entry is allowed; only main mode "01" rules it out.
    auto *device = Registry::find<DeviceController>();
    return !device || device->mainMode() != QLatin1String("01");
}

FilesMenuPopup::FilesMenuPopup(FilesMenuLook look, QObject *parent) : QObject(parent), m_look(std::move(look)) {}

FilesMenuPopup::~FilesMenuPopup()
{
    // The subscription goes first, so no broadcast can reach the menu during teardown. The
    // dismissal callback can still run from here, because a QPointer to this object is cleared
    // only in the QObject destructor; m_onDismiss must therefore be callable while the menu is
    // being destroyed.
    removeSubscription();
    if (m_popup) {
        m_popup->dismiss();
        delete m_popup.data();
    }
}

void FilesMenuPopup::removeSubscription()
{
    if (auto *app = Registry::find<MyApp>())
        app->eventHandler.remove(m_subscription);
    // Reset even when no MyApp is found, so a later call does not pass on the old subscription.
    // The destructor and the dismissal callback both come through here.
    m_subscription = {};
}

CustomPointedPopup2 *FilesMenuPopup::popup() const { return m_popup.data(); }

// A dismissed popup exists until its deferred deletion, so a non-null pointer alone does not mean
// that the menu is open.
bool FilesMenuPopup::isOpen() const { return m_popup && m_popup->isShown(); }

QAbstractButton *FilesMenuPopup::button(const QString &objectName) const
{
    // This still gives null inside open()'s beforeShow, as nothing is shown yet; code there has to
    // search the content widget it is handed.
    return isOpen() && m_content ? m_content->findChild<QAbstractButton *>(objectName) : nullptr;
}

QWidget *FilesMenuPopup::buildContent(const QString &contentName, const std::vector<FilesMenuSection> &sections)
{
    // Created without a parent; open() passes it to the popup's show().
    auto *content = new QWidget;
    content->setObjectName(contentName);
    // Headings and entries start at the start edge of the language in force,
    // also where the menu's button stands in a row laid out left to right.
    content->setLayoutDirection(Helpers::getTextDirection());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const FilesMenuSection &section = sections[i];
        if (!section.headingKey.isEmpty())
            column->addWidget(heading(m_look, section.headingKey, content));
        QHBoxLayout *row = nullptr;
        // Two or more entries share a row, while a lone one goes straight into the column, where
        // fullWidthEntries decides whether it stretches.
        if (section.entries.size() > 1) {
            row = new QHBoxLayout;
            row->setSpacing(6);
        }
        for (const FilesMenuEntry &entry : section.entries) {
            auto *button = entryButton(m_look, entry, content);
            // The menu closes first: nothing the entry opens (a file dialog, a
            // page, a message) shows with the menu still open behind it.
            connect(button, &QPushButton::clicked, this, [this, action = entry.action] {
                // The action is captured by copy because the sections belong to open()'s caller
                // and may be gone by the time of the click.
                close();
                if (action)
                    action();
            });
            if (row)
                row->addWidget(button);
            else if (m_look.fullWidthEntries)
                column->addWidget(button);
            else
                column->addWidget(button, 0, Qt::AlignLeft);
        }
        if (row) {
            row->addStretch(1);
            column->addLayout(row);
        }
        if (i + 1 == sections.size())
            break;
        auto *line = new QFrame(content);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(m_look.lineColor));
        if (section.lineLength > 0) {
            line->setFixedSize(section.lineLength, 1);
            column->addWidget(line, 0, Qt::AlignHCenter);
        } else {
            line->setFixedHeight(1);
            column->addWidget(line);
        }
    }
    // Takes up the spare height when the look's fixed height exceeds what the entries need, which
    // keeps them together at the top.
    column->addStretch(1);
    return content;
}

bool FilesMenuPopup::open(QWidget *anchor, const QString &contentName, const std::vector<FilesMenuSection> &sections,
                          const std::function<void(QWidget *)> &beforeShow)
{
    // On false nothing has been built, and neither beforeShow nor the dismissal callback runs for
    // this call.
    if (isOpen() || !anchor)
        return false;
    PointedPopupOptions options;
    options.triangleDirection = PointerDirection::Left;
    options.menu = true;
    // The callbacks below are kept by the popup and the event handler, so they check this pointer
    // instead of relying on the menu still being there.
    QPointer<FilesMenuPopup> self(this);
    options.onDismiss = [self] {
        if (!self)
            return;
        // Only this menu's own wait goes; other screens keep theirs.
        self->removeSubscription();
        if (self->m_onDismiss)
            self->m_onDismiss();
        // Deletion waits for the event loop because the dismissal may come from a click on one of
        // the popup's own buttons, whose handler is still running.
        if (self->m_popup)
            self->m_popup->deleteLater();
    };
    m_content = buildContent(contentName, sections);
    if (beforeShow)
        beforeShow(m_content);
    // Measured after beforeShow, so whatever it changes in the content counts. Two sections with
    // one entry each and no heading need at least 6 + 36 + 4 + 1 + 4 + 36 + 6 = 93, plus the
    // panel's padding twice.
    double height = m_look.height;
    if (height <= 0) {
        // As tall as the entries and the panel's padding around them.
        m_content->ensurePolished();
        height = m_content->sizeHint().height() + 2 * CustomPointedPopup2::kPanelPadding;
    }
    m_popup = new CustomPointedPopup2(Qt::white, m_look.offset, kColumns, height, kAdditionalWidth, kElevation,
                                      options, this);
    m_popup->show(m_content, anchor);
    if (auto *app = Registry::find<MyApp>())
        m_subscription = app->eventHandler.subscribe([self](const EventArgs &) {
            if (self)
                self->close();
        });
    return true;
}

void FilesMenuPopup::close()
{
    // Does nothing when no popup exists, so it may be called at any time.
    if (m_popup)
        m_popup->dismiss();
}

} // namespace brenlow
