/*
 * Raises the NkError with which TPEvent::Connect refuses a non-zero priority already held.
 */
#include "framework/Events/TDPEvent.h"

namespace Events {

void ThrowPriorityTaken(uint32_t priority)
{
    throw NkError(QStringLiteral("Приоритет события № ") + QString::number(priority) + QStringLiteral(" уже занят"));
}

}
