#pragma once

#include "EnumText.h"
#include "LocalizationKeys.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Interface languages. `system` follows the locale of the system, resolved at every lookup.
enum class AppLanguage { system, de, en, fr, es, it };

template <>
struct EnumText<AppLanguage> {
    static constexpr AppLanguage defaultValue = AppLanguage::de;
    static constexpr std::array cases = {std::pair{AppLanguage::system, u"system"}, std::pair{AppLanguage::de, u"de"},
                                         std::pair{AppLanguage::en, u"en"},         std::pair{AppLanguage::fr, u"fr"},
                                         std::pair{AppLanguage::es, u"es"},         std::pair{AppLanguage::it, u"it"}};
};

// The fixed name of a language in the language picker, the same in every interface language.
QString displayName(AppLanguage language);

// Turns interface text keys into the texts of the interface language of this run. The language is
// read from the settings once, when the instance is created; a new choice takes effect at the next
// launch. Lookups are safe from any thread.
class LocalizationManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AppLanguage currentLanguage READ currentLanguage CONSTANT)

public:
    // The one instance the application uses, created on first use and kept until the process ends.
    static LocalizationManager &shared();

    // A separate instance that reads the stored language now, as a fresh launch would. The
    // application never needs one; tests use it to look at several launches in one process.
    static std::unique_ptr<LocalizationManager> createFromSettings();

    AppLanguage currentLanguage() const noexcept { return m_currentLanguage; }

    // The key's text: in the current language, else in German, else the key's own name.
    QString t(L key) const;

    // Replaces how the language code of the system's locale is found ("de", "en", ...), so tests
    // can pretend another system language. Not synchronised: set it before any lookup runs.
    static void setSystemLanguageCodeProvider(std::function<QString()> provider);

private:
    explicit LocalizationManager(QObject *parent = nullptr);
    static AppLanguage detectSystemLanguage();

    AppLanguage m_currentLanguage = AppLanguage::de;
};
