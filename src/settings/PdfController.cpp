/*
 * Hands out by reference the PdfController that the Registry holds.
 */
#include "PdfController.h"

#include "core/Registry.h"

namespace brenlow {

PdfController &PdfController::to() { return Registry::get<PdfController>(); }

} // namespace brenlow
