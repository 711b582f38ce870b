/*
 * Finds the first misspelled word of a text with the Hunspell dictionaries installed on the
 * system. The constructor scans the folders and records the usable dictionaries by name; the
 * language lookups only read that table and so take no lock. A check resolves the language to a
 * dictionary name, then locks the mutex, loads the dictionary on first use and walks the text word
 * by word. The mutex guards both the cache of loaded dictionaries and their use.
 */
#include "SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <hunspell/hunspell.hxx>

#include <string>

namespace {

// Dictionary names such as "fr" and "de_DE"; hyphenation patterns and variants are left out.
const QRegularExpression &dictionaryNamePattern()
{
    // Accepts "fr", "ast" and "de_DE"; rejects "hyph_fr" and "de_DE_frami".
    static const QRegularExpression pattern(QStringLiteral("^([a-z]{2,3})(_[A-Z]{2})?$"));
    return pattern;
}

QString languageCodeOf(const QString &name)
{
    return name.section(u'_', 0, 0);
}

// Works on whole code points, so a letter stored as a surrogate pair is recognised. "3rd" passes,
// "2024" does not.
bool containsLetter(QStringView word)
{
    for (const char32_t c : word.toUcs4()) {
        if (QChar::isLetter(c)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Use it only with m_mutex held: the encoder keeps state between calls.
struct SpellChecker::Dictionary {
    std::unique_ptr<Hunspell> hunspell;
    QStringEncoder encoder; // words go to Hunspell in the dictionary's own encoding
};

SpellChecker &SpellChecker::shared()
{
    // Built on the first call, so the folders are scanned once and dictionaries installed later
    // are not noticed by this instance.
    static SpellChecker checker(standardDictionaryFolders());
    return checker;
}

QStringList SpellChecker::standardDictionaryFolders()
{
    // The order matters: the constructor keeps the first dictionary of a given name, so earlier
    // folders take precedence.
    QStringList folders;
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const QString &sub : {QStringLiteral("hunspell"), QStringLiteral("myspell"), QStringLiteral("myspell/dicts")}) {
            const QString folder = QDir(base).filePath(sub);
            if (!folders.contains(folder)) {
                folders.append(folder);
            }
        }
    }
    return folders;
}

SpellChecker::SpellChecker(const QStringList &dictionaryFolders)
{
    for (const QString &folder : dictionaryFolders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable)) {
            const QString name = file.chopped(4);
            // A dictionary needs its .aff file beside the .dic file, and a name already found in
            // an earlier folder is not replaced.
            if (!dictionaryNamePattern().match(name).hasMatch() || m_dictionaryPaths.contains(name)
                || !QFile::exists(dir.filePath(name + QStringLiteral(".aff")))) {
                continue;
            }
            // Stored without a suffix; dictionary() adds .aff and .dic.
            m_dictionaryPaths.insert(name, dir.filePath(name));
        }
    }
}

SpellChecker::~SpellChecker() = default;

// Also offers the bare code of each regional dictionary, since dictionaryName() can resolve it:
// de_AT, de_DE and fr give de, de_AT, de_DE, fr.
QStringList SpellChecker::availableLanguages() const
{
    QStringList languages;
    for (auto it = m_dictionaryPaths.cbegin(); it != m_dictionaryPaths.cend(); ++it) {
        languages.append(it.key());
        const QString code = languageCodeOf(it.key());
        if (!languages.contains(code)) {
            languages.append(code);
        }
    }
    languages.sort();
    return languages;
}

QString SpellChecker::dictionaryName(const QString &language) const
{
    if (m_dictionaryPaths.contains(language)) {
        return language;
    }
    // A region that is not installed gets no substitute: "de_CH" gives an empty name even if de_DE
    // exists.
    if (!dictionaryNamePattern().match(language).hasMatch() || language.contains(u'_')) {
        return {};
    }
    // Prefers the region named like the language, so "de" becomes "de_DE".
    const QString mainRegion = language + u'_' + language.toUpper();
    if (m_dictionaryPaths.contains(mainRegion)) {
        return mainRegion;
    }
    QStringList regions;
    for (auto it = m_dictionaryPaths.cbegin(); it != m_dictionaryPaths.cend(); ++it) {
        if (languageCodeOf(it.key()) == language) {
            regions.append(it.key());
        }
    }
    // Sorted so that the choice is stable: "en" with en_US and en_GB gives en_GB. With no region,
    // value(0) is an empty string.
    regions.sort();
    return regions.value(0);
}

// The caller must hold m_mutex and pass a name from m_dictionaryPaths. The cache keeps ownership
// of the returned object.
SpellChecker::Dictionary *SpellChecker::dictionary(const QString &name) const
{
    if (const auto loaded = m_loaded.constFind(name); loaded != m_loaded.cend()) {
        return loaded->get();
    }
    const QString base = m_dictionaryPaths.value(name);
    auto entry = std::make_shared<Dictionary>();
    entry->hunspell = std::make_unique<Hunspell>(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
                                                 QFile::encodeName(base + QStringLiteral(".dic")).constData());
    const QString encoding = QString::fromStdString(entry->hunspell->get_dict_encoding());
    entry->encoder = QStringEncoder(encoding.toLatin1().constData());
    if (!entry->encoder.isValid()) {
        entry.reset(); // an encoding Qt cannot write: the dictionary is not usable
    }
    // A null entry is cached too, so an unusable dictionary is not loaded again at each check.
    m_loaded.insert(name, entry);
    return entry.get();
}

// Returns an offset in UTF-16 units. No value means either that no mistake was found or that the
// language has no usable dictionary.
std::optional<qsizetype> SpellChecker::firstMisspelledWord(const QString &text, const QString &language) const
{
    const QString name = dictionaryName(language);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    const std::scoped_lock lock(m_mutex);
    Dictionary *dict = dictionary(name);
    if (!dict) {
        return std::nullopt;
    }
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    while (words.toNextBoundary() >= 0) {
        const qsizetype end = words.position();
        const QStringView word = QStringView(text).mid(start, end - start);
        // In "Hello wrld" the boundaries are 5, 6 and 10. The one at 6 only starts a word, so the
        // space is skipped, and "wrld" is reported as 6. Words without letters, such as numbers,
        // are not checked.
        if ((words.boundaryReasons() & QTextBoundaryFinder::EndOfItem) && containsLetter(word)) {
            const QByteArray encoded = dict->encoder.encode(word);
            if (!dict->hunspell->spell(std::string(encoded.constData(), encoded.size()))) {
                return start;
            }
        }
        // Moves on for skipped pieces too, so the next piece starts at this boundary.
        start = end;
    }
    return std::nullopt;
}
