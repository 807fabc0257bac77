#include "ScopedMci.h"

namespace {
int NoErrorText(unsigned long, char* text, unsigned size)
{
    if (size)
        text[0] = '\0';
    return 0;
}
}  // namespace

ScopedMci::ScopedMci(SendString send) : m_api{send, NoErrorText}, m_previous(SetMciApi(&m_api)) {}

ScopedMci::~ScopedMci()
{
    SetMciApi(m_previous);
}
