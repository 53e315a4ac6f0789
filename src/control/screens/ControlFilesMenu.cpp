#include "ControlFilesMenu.h"

#include "control/ControlFile.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Glyph.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// On the Files button's end side, its pointer on the start side.
const QPointF kOffset{120, 0};
constexpr int kColumns = 3;
constexpr double kHeight = 250;
constexpr double kAdditionalWidth = 50;
constexpr double kElevation = 15;

QWidget *heading(const QString &key, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(row);
    icon->setPixmap(renderSvg(QStringLiteral("assets/svg/DataLogging/general/laptop.svg"), QSizeF(24, 24), QColor(),
                              row->devicePixelRatioF()));
    // The icon, three blanks, then the word.
    auto *text = new QLabel(QStringLiteral("   ") + translate(key), row);
    text->setStyleSheet(QStringLiteral("color: black; font-size: 20px; font-weight: 700;"));
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

QPushButton *textButton(const QString &key, const QString &accessible, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(translate(key), parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setMinimumHeight(36);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: black; font-size: 15px; border: none; border-radius: 6px; padding: 4px 14px; }"
        "QPushButton:hover { background: #fff3e6; } QPushButton:disabled { color: #9E9E9E; }"));
    return button;
}

QFrame *line(int length, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFixedSize(length, 1);
    frame->setStyleSheet(QStringLiteral("background: #D6D6D6;"));
    return frame;
}

// Escape closes the open menu and goes no further.
class MenuEscape : public QObject {
public:
    MenuEscape(ControlFilesMenu *menu, QObject *owner) : QObject(owner), m_menu(menu) { qApp->installEventFilter(this); }
    ~MenuEscape() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape || !m_menu ||
            !m_menu->isOpen())
            return false;
        m_menu->close();
        return true;
    }

private:
    QPointer<ControlFilesMenu> m_menu;
};

} // namespace

ControlFilesMenu::ControlFilesMenu(std::function<void()> showLessonPlan, QObject *parent)
    : QObject(parent), m_showLessonPlan(std::move(showLessonPlan))
{
}

ControlFilesMenu::~ControlFilesMenu()
{
    if (auto *app = Registry::find<MyApp>())
        app->eventHandler.remove(m_subscription);
    if (m_popup) {
        m_popup->dismiss();
        delete m_popup.data();
    }
}

bool ControlFilesMenu::isOpen() const { return m_popup && m_popup->isShown(); }

QAbstractButton *ControlFilesMenu::button(const QString &objectName) const
{
    return isOpen() && m_content ? m_content->findChild<QAbstractButton *>(objectName) : nullptr;
}

QWidget *ControlFilesMenu::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ControlFilesMenu"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    auto pair = [&](const QString &group, std::function<void()> save, std::function<void()> open) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        const QString word = translate(group);
        auto *saveButton = textButton(QStringLiteral("Save"), word + QLatin1Char(' ') + translate(QStringLiteral("Save")),
                                      QStringLiteral("ControlMenu") + group + QStringLiteral("Save"), content);
        auto *openButton = textButton(QStringLiteral("Open"), word + QLatin1Char(' ') + translate(QStringLiteral("Open")),
                                      QStringLiteral("ControlMenu") + group + QStringLiteral("Open"), content);
        connect(saveButton, &QPushButton::clicked, this, std::move(save));
        connect(openButton, &QPushButton::clicked, this, std::move(open));
        row->addWidget(saveButton);
        row->addWidget(openButton);
        row->addStretch(1);
        column->addLayout(row);
    };
    column->addWidget(heading(QStringLiteral("Share"), content));
    pair(QStringLiteral("Share"), [this] { shareSave(); }, [this] { shareOpen(); });
    column->addWidget(line(180, content), 0, Qt::AlignHCenter);
    column->addWidget(heading(QStringLiteral("Local"), content));
    pair(QStringLiteral("Local"), [this] { localSave(); }, [this] { localOpen(); });
    column->addWidget(line(220, content), 0, Qt::AlignHCenter);

    auto *lessons = textButton(QStringLiteral("Lesson_Plans"), translate(QStringLiteral("Lesson_Plans")),
                               QStringLiteral("ControlMenuLessonPlans"), content);
    lessons->setIcon(QIcon(renderSvg(QStringLiteral("assets/svg/DataLogging/general/lessonPlan.svg"), QSizeF(24, 24),
                                     QColor(), content->devicePixelRatioF())));
    lessons->setIconSize(QSize(24, 24));
    // Not while the device records.
    auto *device = Registry::find<DeviceController>();
    lessons->setEnabled(!device || device->mainMode() != QLatin1String("01"));
    connect(lessons, &QPushButton::clicked, this, [this] { openLessonPlan(); });
    column->addWidget(lessons, 0, Qt::AlignLeft);
    column->addStretch(1);
    return content;
}

void ControlFilesMenu::open(QWidget *anchor)
{
    if (isOpen() || !anchor)
        return;
    PointedPopupOptions options;
    options.triangleDirection = PointerDirection::Left;
    QPointer<ControlFilesMenu> self(this);
    options.onDismiss = [self] {
        if (!self)
            return;
        if (auto *app = Registry::find<MyApp>())
            app->eventHandler.remove(self->m_subscription);
        self->m_subscription = {};
        if (self->m_popup)
            self->m_popup->deleteLater();
    };
    m_popup = new CustomPointedPopup2(Qt::white, kOffset, kColumns, kHeight, kAdditionalWidth, kElevation, options, this);
    new MenuEscape(this, m_popup);
    m_content = buildContent();
    m_popup->show(m_content, anchor);
    if (auto *app = Registry::find<MyApp>())
        m_subscription = app->eventHandler.subscribe([self](const EventArgs &) {
            if (self)
                self->close();
        });
}

void ControlFilesMenu::close()
{
    if (m_popup)
        m_popup->dismiss();
}

void ControlFilesMenu::shareSave()
{
    close();
    ControlFile::shareSave();
}

void ControlFilesMenu::shareOpen()
{
    close();
    ControlFile::shareOpen();
}

void ControlFilesMenu::localSave()
{
    close();
    ControlFile::localSave();
}

void ControlFilesMenu::localOpen()
{
    close();
    ControlFile::localOpen();
}

void ControlFilesMenu::openLessonPlan()
{
    close();
    if (ControlFile::openLessonPlan() && m_showLessonPlan)
        m_showLessonPlan();
}

} // namespace brenlow
