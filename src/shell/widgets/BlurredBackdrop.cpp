/*
 * Puts a blur effect on the given widgets when constructed and takes it off when destroyed.
 * Backdrops that share a widget share one effect, through a holder count kept as a dynamic
 * property on the widget.
 */
#include "BlurredBackdrop.h"

#include <QGraphicsBlurEffect>
#include <QWidget>

namespace brenlow {

namespace {

const QString kEffectName = QStringLiteral("BlurredBackdrop");
// How many backdrops blur a part: the blur goes with the last of them.
const char *const kHolders = "brenlowBackdropHolders";

QGraphicsEffect *ownBlur(const QWidget *part)
{
    QGraphicsEffect *effect = part->graphicsEffect();
    return effect && effect->objectName() == kEffectName ? effect : nullptr;
}

} // namespace

BlurredBackdrop::BlurredBackdrop(QWidget *dialog, const QList<QWidget *> &behind) : QObject(dialog)
{
    for (QWidget *part : behind) {
        // A graphics effect draws a widget together with its children, so blurring an ancestor
        // would blur the dialog too.
        if (!part || part == dialog || part->isAncestorOf(dialog))
            continue;
        part->setProperty(kHolders, part->property(kHolders).toInt() + 1);
        if (!ownBlur(part)) {
            auto *blur = new QGraphicsBlurEffect(part);
            blur->setObjectName(kEffectName);
            blur->setBlurRadius(kBlurRadius);
            part->setGraphicsEffect(blur);
        }
        m_behind.append(part);
    }
}

BlurredBackdrop::~BlurredBackdrop()
{
    for (const QPointer<QWidget> &part : m_behind) {
        if (!part)
            continue;
        const int holders = part->property(kHolders).toInt() - 1;
        // An invalid QVariant removes the property. With two holders, the first destructor leaves
        // 1 and the blur; the second reaches 0 and clears both.
        part->setProperty(kHolders, holders > 0 ? QVariant(holders) : QVariant());
        if (holders <= 0 && ownBlur(part))
            part->setGraphicsEffect(nullptr);
    }
}

} // namespace brenlow
