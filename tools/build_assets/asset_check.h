#pragma once
// Reads the written assets back with the reader's own parsers, so the pipeline never
// commits a file the reader would reject.
#include <QString>

namespace verso::tools {

bool checkCorpusFile(const QString &path, QString *error);
bool checkLexiconFile(const QString &path, QString *error);
bool checkLocalesFile(const QString &path, QString *error);

} // namespace verso::tools
