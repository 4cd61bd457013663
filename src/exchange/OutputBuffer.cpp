#include "exchange/OutputBuffer.h"

#include "platform/Errors.h"

#include <ostream>

namespace exchange {

void OutputBuffer::flush()
{
    m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
    m_text.clear();
    if (!m_out)
        throw EWriteError("Cannot write the bookmark file");
}

void OutputBuffer::finish()
{
    flush();
    m_out.flush();
    if (!m_out)
        throw EWriteError("Cannot write the bookmark file");
}

} // namespace exchange
