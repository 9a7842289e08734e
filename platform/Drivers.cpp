#include "Driver.h"

TDriver* FindDriver(const QString&)
{
    return nullptr;
}
