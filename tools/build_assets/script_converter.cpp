/*
 * Wraps one OpenCC converter: the constructor opens a configuration under /usr/share/opencc,
 * convert passes UTF-8 text through it, and the destructor closes it. With no handle, convert
 * returns its input unchanged.
 */
#include "script_converter.h"

#include <QFile>
#include <opencc/opencc.h>

namespace verso::tools {

ScriptConverter::ScriptConverter(const QString &config)
{
    const QByteArray path = QFile::encodeName(QStringLiteral("/usr/share/opencc/") + config
                                              + QStringLiteral(".json"));
    opencc_t handle = opencc_open(path.constData());
    // opencc_open reports failure as (opencc_t)-1 rather than null, so that value is mapped to
    // nullptr and one null test covers it.
    _handle = handle == reinterpret_cast<opencc_t>(-1) ? nullptr : handle;
}

ScriptConverter::~ScriptConverter()
{
    if (_handle)
        opencc_close(_handle);
}

bool ScriptConverter::isValid() const
{
    return _handle != nullptr;
}

QString ScriptConverter::convert(const QString &text) const
{
    if (!_handle || text.isEmpty())
        return text;
    const QByteArray utf8 = text.toUtf8();
    char *out = opencc_convert_utf8(_handle, utf8.constData(), size_t(utf8.size()));
    if (!out)
        return text;
    const QString result = QString::fromUtf8(out);
    opencc_convert_utf8_free(out);
    return result;
}

} // namespace verso::tools
