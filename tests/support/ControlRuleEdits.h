#pragma once

// A then row of the control rule set as its editors set it: the output first
// (which resets the row), then the condition, then the values. Shared by the
// tour and the control page's benchmark, which both build whole rules.

#include "control/ControlController.h"
#include "settings/Translations.h"

#include <QString>

#include <optional>

namespace brenlow::test {

inline void setThenRow(ControlController &control, int index, const char *output, const char *condition,
                       std::optional<QString> v1 = {}, std::optional<QString> v2 = {},
                       std::optional<QString> v3 = {})
{
    while (control.thenItems().size() <= index)
        control.addThenItem();
    ThenObject r = control.thenItems()[index];
    r.chosenOutput = translate(QString::fromLatin1(output));
    control.editThenItem(r, true);
    r = control.thenItems()[index];
    r.chosenCondition = translate(QString::fromLatin1(condition));
    control.editThenItem(r);
    r = control.thenItems()[index];
    r.value1 = v1;
    r.value2 = v2;
    r.value3 = v3;
    control.editThenItem(r);
}

} // namespace brenlow::test
