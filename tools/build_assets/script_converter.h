#pragma once
// Chinese script conversion through OpenCC with the configurations Debian ships
// (/usr/share/opencc/*.json). One converter per configuration, opened once.
#include <QString>
#include <memory>

namespace verso::tools {

class ScriptConverter {
public:
    // `config` is an OpenCC configuration name such as "t2s" or "s2hk".
    explicit ScriptConverter(const QString &config);
    ~ScriptConverter();
    ScriptConverter(const ScriptConverter &) = delete;
    ScriptConverter &operator=(const ScriptConverter &) = delete;

    bool isValid() const;
    QString convert(const QString &text) const;

private:
    void *_handle;
};

// The six conversions the pipeline uses.
struct ScriptConverters {
    ScriptConverter t2s{QStringLiteral("t2s")};
    ScriptConverter t2tw{QStringLiteral("t2tw")};
    ScriptConverter t2hk{QStringLiteral("t2hk")};
    ScriptConverter s2tw{QStringLiteral("s2tw")};
    ScriptConverter s2hk{QStringLiteral("s2hk")};
    ScriptConverter s2t{QStringLiteral("s2t")};
    ScriptConverter s2twp{QStringLiteral("s2twp")};

    bool isValid() const
    {
        return t2s.isValid() && t2tw.isValid() && t2hk.isValid() && s2tw.isValid()
            && s2hk.isValid() && s2t.isValid() && s2twp.isValid();
    }
};

} // namespace verso::tools
