#pragma once

#include <QMargins>
#include <QString>

namespace brenlow::Helpers {

// Icons of the control rule rows. Output names are translated names, compared
// with the translations of the output keys in the language in force.
QString getThenIconStrByName(const QString &name);
// Operators are compared exactly.
QString getConditionsIconByName(const QString &op);
double getConditionsIconScaleByName(const QString &op);
// name is a translated output name, its kind found among the translations of
// the output keys; value is the two-hex-digit output value.
QString getConditionsThenIconByName(const QString &name, const QString &value);
double getConditionsThenIconScaleByName(const QString &name);

// Content padding of the Configuration dialog's drop-downs: 20 at the end side
// for Hebrew and Arabic, none otherwise.
QMargins getEdgeInsetsGeometry();

} // namespace brenlow::Helpers
