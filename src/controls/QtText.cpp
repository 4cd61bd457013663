#include "controls/QtText.h"

#include "platform/Text.h"

QString toQString(std::string_view bytes)
{
    const std::string utf8 = platform::ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromQString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}
