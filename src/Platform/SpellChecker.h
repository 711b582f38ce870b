#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// The spell checker over Hunspell's dictionaries. A language is named by its code ("de") or by
// a dictionary's full name ("de_DE"); a code uses the dictionary of its main region (de_DE for
// "de"), or the dictionary named by the code alone, or the first of its regions.
//
// Thread-safe: dictionaries are loaded on first use and shared behind a lock.
class SpellChecker final
{
public:
    // The checker over the dictionaries of the standard data folders.
    static SpellChecker &shared();

    // The folders below each standard data folder where Hunspell dictionaries are installed.
    static QStringList standardDictionaryFolders();

    // A checker over the *.aff / *.dic pairs of these folders; for a name found twice the first
    // folder wins.
    explicit SpellChecker(const QStringList &dictionaryFolders);
    ~SpellChecker();

    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // The codes and full names of every installed dictionary, sorted.
    QStringList availableLanguages() const;

    // Position (in UTF-16 units) of the first word of `text` that `language` does not know; none
    // when every word is known or the language is not available.
    std::optional<qsizetype> firstMisspelledWord(const QString &text, const QString &language) const;

private:
    // Full dictionary name for a language code or full name; empty when there is none.
    QString dictionaryName(const QString &language) const;
    struct Dictionary;
    // The loaded dictionary of a full name; null when it cannot be loaded. Call with the lock held.
    Dictionary *dictionary(const QString &name) const;

    QHash<QString, QString> m_dictionaryPaths; // full name -> path without extension
    mutable std::mutex m_mutex;
    mutable QHash<QString, std::shared_ptr<Dictionary>> m_loaded;
};
