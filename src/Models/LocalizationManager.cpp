/*
 * Resolves interface text keys to texts. The constructor reads the language choice from
 * AppSettings once; t then picks a table from Translations, and only the choice "system" runs the
 * locale detection, again at each lookup. The detection goes through a replaceable provider
 * function held in one process-wide static, which all instances share.
 */
#include "LocalizationManager.h"

#include "AppSettings.h"
#include "Translations.h"

#include <QLocale>
#include <QStringList>

namespace {

// The interface language the user prefers comes from the locale's UI languages (LANGUAGE,
// LC_MESSAGES, LANG), not from its number format, which QLocale::system().language() follows.
QString localeLanguageCode()
{
    const QStringList preferred = QLocale::system().uiLanguages();
    if (preferred.isEmpty()) {
        return {};
    }
    // A tag such as "de-AT" reduces to German and then to the code "de", the form the AppLanguage
    // case names use.
    const QLocale::Language language = QLocale(preferred.constFirst()).language();
    if (language == QLocale::AnyLanguage || language == QLocale::C) {
        return {};
    }
    return QLocale::languageToCode(language, QLocale::ISO639Part1);
}

std::function<QString()> &systemLanguageCodeProvider()
{
    static std::function<QString()> provider = localeLanguageCode;
    return provider;
}

} // namespace

QString displayName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return QStringLiteral("System");
    case AppLanguage::de:
        return QStringLiteral("Deutsch");
    case AppLanguage::en:
        return QStringLiteral("English");
    case AppLanguage::fr:
        return QStringLiteral("Francais");
    case AppLanguage::es:
        return QStringLiteral("Espanol");
    case AppLanguage::it:
        return QStringLiteral("Italiano");
    }
    return {};
}

LocalizationManager &LocalizationManager::shared()
{
    // Never destroyed: lookups may still run on background threads while the process ends.
    static auto *instance = new LocalizationManager;
    return *instance;
}

std::unique_ptr<LocalizationManager> LocalizationManager::createFromSettings()
{
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<LocalizationManager>(new LocalizationManager);
}

LocalizationManager::LocalizationManager(QObject *parent)
    : QObject(parent)
{
    // A stored "system" is kept as it is and resolved later in t; a text that matches no case,
    // such as "EN", selects German.
    m_currentLanguage = Enums::match<AppLanguage>(AppSettings::shared().appLanguageRaw()).value_or(AppLanguage::de);
}

void LocalizationManager::setSystemLanguageCodeProvider(std::function<QString()> provider)
{
    systemLanguageCodeProvider() = std::move(provider);
}

AppLanguage LocalizationManager::detectSystemLanguage()
{
    const QString code = systemLanguageCodeProvider()();
    const auto language = Enums::match<AppLanguage>(code);
    // An empty code or a language without a case, such as "pt", ends in German; "system" is
    // refused because t needs a real language to pick a table.
    if (!language || *language == AppLanguage::system) {
        return AppLanguage::de;
    }
    return *language;
}

QString LocalizationManager::t(L key) const
{
    AppLanguage language = m_currentLanguage;
    if (language == AppLanguage::system) {
        language = detectSystemLanguage();
    }
    const auto &tables = Translations::table();
    if (const auto table = tables.constFind(language); table != tables.cend()) {
        if (const auto text = table->constFind(key); text != table->cend()) {
            return *text;
        }
    }
    // Reached when the language has no table or its table lacks the key; for German itself this
    // repeats the same miss, and the key's name is returned.
    if (const auto german = tables.constFind(AppLanguage::de); german != tables.cend()) {
        if (const auto text = german->constFind(key); text != german->cend()) {
            return *text;
        }
    }
    return LocalizationKeys::rawValue(key);
}

QString localized(L key)
{
    return LocalizationManager::shared().t(key);
}
