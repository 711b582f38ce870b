/*
 * Reads and writes the application's settings one key at a time and supplies the value an absent
 * key reads as. A typed getter parses the stored text, which readText() obtains from readValue();
 * that opens a QSettings object and hands it the default from the table. A setter emits its signal
 * and then stores through writeValue(). Macros generate the plain text and switch accessors, while
 * the typed ones are written out below them. The theme applier is the only state the object itself
 * holds, and setTheme() calls it last.
 */
#include "AppSettings.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>

#include <array>
#include <cmath>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// One row of the default table. The key and a text default are views that own nothing, so they
// must point to string literals or other data that lives as long as the program.
struct KeyDefault {
    QStringView key;
    // std::monostate: no fixed default.
    std::variant<QStringView, bool, std::monostate> value;
};

// Every key this object reads, with the value an absent key reads as; a new block of settings adds
// its rows here. Defaults are never written into the store. "typographySettingsJSON" has no fixed default: without data the typography
// follows the stored preset.
const std::array keyDefaults = {
    KeyDefault{SettingsKey::appLanguage, u"de"},
    KeyDefault{SettingsKey::theme, u"system"},
    KeyDefault{SettingsKey::imageQuality, u"high"},
    KeyDefault{SettingsKey::outputFormat, u"docx"},
    KeyDefault{SettingsKey::pageFormat, u"a4"},
    KeyDefault{SettingsKey::pageOrientation, u"portrait"},
    KeyDefault{SettingsKey::formatDetectionMode, u"autoDetect"},
    KeyDefault{SettingsKey::ocrEngine, u"visionAuto"},
    KeyDefault{SettingsKey::ocrLanguages, u"deu,eng"},
    KeyDefault{SettingsKey::keepImagesInDocx, false},
    KeyDefault{SettingsKey::autoOpenAfterConvert, true},
    KeyDefault{SettingsKey::saveToInputLocation, true},
    KeyDefault{SettingsKey::appIcon, u"light"},
    KeyDefault{SettingsKey::customTemplatePath, u""},
    KeyDefault{SettingsKey::typographyPreset, u"sansSerif"},
    KeyDefault{SettingsKey::typographySettingsJSON, std::monostate{}},
    KeyDefault{SettingsKey::showStatusBar, true},
    KeyDefault{SettingsKey::settingsPanelCategory, u"general"},
};

// Searches the table from the top, so the first row with the key wins. A key without a row and a
// row holding std::monostate both give an invalid QVariant, which later reads as an empty text or
// false.
QVariant defaultValue(QStringView key)
{
    for (const auto &entry : keyDefaults) {
        if (entry.key == key) {
            // The lambda names QVariant as its return type because its branches return different
            // types. toString() copies the viewed characters into a QString that the QVariant can
            // own.
            return std::visit(
                [](const auto &value) -> QVariant {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, QStringView>) {
                        return value.toString();
                    } else if constexpr (std::is_same_v<T, bool>) {
                        return value;
                    } else {
                        return {};
                    }
                },
                entry.value);
        }
    }
    return {};
}

QSettings store()
{
    // QSettings cannot be copied; returning it works because the object is built directly in the
    // caller. Each read or write gets its own short-lived object, so threads do not share one, and
    // Qt makes a value set through one object visible at once to others in the same process.
    return QSettings(u"Pagora"_s, u"Pagora"_s);
}

} // namespace

// The language makes the first call safe against a race between threads. The object belongs to the
// thread that makes that call, which matters for slots connected across threads.
AppSettings &AppSettings::shared()
{
    // Never destroyed: readers on background tasks may outlive the end of main().
    static auto *instance = new AppSettings;
    return *instance;
}

AppSettings::AppSettings(QObject *parent)
    : QObject(parent)
{
}

QVariant AppSettings::readValue(QStringView key)
{
    // The default applies only when the key is absent. A stored empty text is returned as it is.
    return store().value(key.toString(), defaultValue(key));
}

QString AppSettings::readText(QStringView key)
{
    const QVariant value = readValue(key);
    // The native format reads an unquoted text with commas, as written by hand, as a list.
    if (value.typeId() == QMetaType::QStringList) {
        // A handwritten ocrLanguages=deu,eng arrives as a list of two and is joined to "deu,eng"
        // again. toString() on such a list would give an empty text.
        return value.toStringList().join(u',');
    }
    return value.toString();
}

bool AppSettings::readBool(QStringView key)
{
    // The native format hands a stored switch back as text; toBool() reads an empty text, "0" and
    // "false" as false and other texts as true.
    return readValue(key).toBool();
}

void AppSettings::writeValue(QStringView key, const QVariant &value)
{
    store().setValue(key.toString(), value);
}

// Stored values: announce, then store.
#define PAGORA_STORED_TEXT(getter, setter, key)                                                                        \
    QString AppSettings::getter() const { return readText(SettingsKey::key); }                                         \
    void AppSettings::setter(const QString &value)                                                                     \
    {                                                                                                                  \
        Q_EMIT getter##Changed(value);                                                                                 \
        writeValue(SettingsKey::key, value);                                                                           \
    }

// The getter's name also forms the signal's name, so both must match the header. The setter does
// not compare with the stored value: writing the same value emits again, and a slot that answers
// by calling the same setter would recurse. If a slot stores a different value during the signal,
// the outer call overwrites it afterwards.
#define PAGORA_STORED_BOOL(getter, setter, key)                                                                        \
    bool AppSettings::getter() const { return readBool(SettingsKey::key); }                                            \
    void AppSettings::setter(bool value)                                                                               \
    {                                                                                                                  \
        Q_EMIT getter##Changed(value);                                                                                 \
        writeValue(SettingsKey::key, value);                                                                           \
    }

// The third argument is the constant in SettingsKey, not the property name: appLanguageRaw emits
// appLanguageRawChanged and is stored under "appLanguage".
PAGORA_STORED_TEXT(appLanguageRaw, setAppLanguageRaw, appLanguage)
PAGORA_STORED_TEXT(themeRaw, setThemeRaw, theme)
PAGORA_STORED_TEXT(imageQualityRaw, setImageQualityRaw, imageQuality)
PAGORA_STORED_TEXT(outputFormatRaw, setOutputFormatRaw, outputFormat)
PAGORA_STORED_TEXT(pageFormatRaw, setPageFormatRaw, pageFormat)
PAGORA_STORED_TEXT(pageOrientationRaw, setPageOrientationRaw, pageOrientation)
PAGORA_STORED_TEXT(formatDetectionModeRaw, setFormatDetectionModeRaw, formatDetectionMode)
PAGORA_STORED_TEXT(ocrEngineRaw, setOcrEngineRaw, ocrEngine)
PAGORA_STORED_TEXT(ocrLanguagesRaw, setOcrLanguagesRaw, ocrLanguages)
PAGORA_STORED_BOOL(keepImagesInDocx, setKeepImagesInDocx, keepImagesInDocx)
PAGORA_STORED_BOOL(autoOpenAfterConvert, setAutoOpenAfterConvert, autoOpenAfterConvert)
PAGORA_STORED_BOOL(saveToInputLocation, setSaveToInputLocation, saveToInputLocation)
PAGORA_STORED_TEXT(appIconRaw, setAppIconRaw, appIcon)
PAGORA_STORED_TEXT(customTemplatePathRaw, setCustomTemplatePathRaw, customTemplatePath)
PAGORA_STORED_BOOL(showStatusBar, setShowStatusBar, showStatusBar)
PAGORA_STORED_TEXT(settingsPanelCategory, setSettingsPanelCategory, settingsPanelCategory)

#undef PAGORA_STORED_TEXT
#undef PAGORA_STORED_BOOL

AppTheme AppSettings::theme() const
{
    return Enums::fromRaw<AppTheme>(themeRaw());
}

void AppSettings::setTheme(AppTheme theme)
{
    // Storing comes before applying, so an applier that calls theme() gets the new value. Slots of
    // the signal run earlier and would still read the old one.
    setThemeRaw(Enums::rawValue(theme));
    // Calling an empty std::function throws, so this test is what lets the setter work before an
    // applier is installed.
    if (m_themeApplier) {
        m_themeApplier(theme);
    }
}

void AppSettings::setThemeApplier(ThemeApplier applier)
{
    // Installing an applier does not run it; the stored theme reaches it only through a later
    // setTheme(). An empty function switches applying off again.
    m_themeApplier = std::move(applier);
}

ImageQuality AppSettings::imageQuality() const
{
    // This and the typed getters down to appIcon() have no typed setter; a change goes through the
    // raw setter with the text of the enumerator.
    return Enums::fromRaw<ImageQuality>(imageQualityRaw());
}

OutputFormat AppSettings::outputFormat() const
{
    return Enums::fromRaw<OutputFormat>(outputFormatRaw());
}

PageFormat AppSettings::pageFormat() const
{
    return Enums::fromRaw<PageFormat>(pageFormatRaw());
}

PageOrientation AppSettings::pageOrientation() const
{
    return Enums::fromRaw<PageOrientation>(pageOrientationRaw());
}

FormatDetectionMode AppSettings::formatDetectionMode() const
{
    return Enums::fromRaw<FormatDetectionMode>(formatDetectionModeRaw());
}

OCREngine AppSettings::ocrEngine() const
{
    return Enums::fromRaw<OCREngine>(ocrEngineRaw());
}

AppIconChoice AppSettings::appIcon() const
{
    return Enums::fromRaw<AppIconChoice>(appIconRaw());
}

QStringList AppSettings::ocrLanguages() const
{
    // "deu,,eng" gives "deu" and "eng", while "deu, eng" keeps the space in " eng". An absent key
    // gives the two default codes, but a stored empty text gives an empty list.
    return ocrLanguagesRaw().split(u',', Qt::SkipEmptyParts);
}

std::optional<QUrl> AppSettings::customTemplateURL() const
{
    const QString path = customTemplatePathRaw();
    // The disk is asked at every call, and a folder does not count as a file. The file may still
    // disappear before it is opened, so callers must handle that failure.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(path);
}

TypographyPreset AppSettings::typographyPreset() const
{
    return Enums::fromRaw<TypographyPreset>(readText(SettingsKey::typographyPreset));
}

void AppSettings::setTypographyPreset(TypographyPreset preset)
{
    // While no typography is stored, typography() changes along with the preset, yet only this
    // signal is sent. A view that shows the typography needs to listen to both.
    Q_EMIT typographyPresetChanged(preset);
    writeValue(SettingsKey::typographyPreset, Enums::rawValue(preset));
}

TypographySettings AppSettings::typography() const
{
    // Stored as data; a text or any other kind of value under the key does not count.
    const QVariant stored = readValue(SettingsKey::typographySettingsJSON);
    if (stored.typeId() == QMetaType::QByteArray) {
        // Data that cannot be decoded falls through to the preset's defaults below and stays in
        // the store until the next successful write.
        if (auto decoded = Typography::fromJsonData(stored.toByteArray())) {
            return *decoded;
        }
    }
    return defaultSettings(typographyPreset());
}

void AppSettings::setTypography(const TypographySettings &typography)
{
    Q_EMIT typographyChanged(typography);
    // JSON has no form for an infinite or undefined size; such a typography is not stored and the
    // previous one stays.
    for (const TextStyleSetting *style : {&typography.h1, &typography.h2, &typography.h3, &typography.h4,
                                          &typography.h5, &typography.h6, &typography.body, &typography.small}) {
        // One bad size rejects the whole typography: with an infinite h3 the other seven styles
        // are not stored either. A style added to the settings must be added to this list as well.
        if (!std::isfinite(style->fontSize)) {
            return;
        }
    }
    // toJson() returns a QByteArray, and it has to be stored as one: typography() ignores the same
    // JSON when it is kept as a QString.
    writeValue(SettingsKey::typographySettingsJSON,
               QJsonDocument(Typography::toJson(typography)).toJson(QJsonDocument::Compact));
}

const QList<OCRLanguage> &AppSettings::bundledLanguages()
{
    // The first column holds the codes that ocrLanguagesRaw() joins, so a code must not contain a
    // comma. The list is built at the first call, and callers may keep the returned reference.
    static const QList<OCRLanguage> languages = {
        {u"deu"_s, u"de-DE"_s, u"Deutsch"_s, true},
        {u"eng"_s, u"en-US"_s, u"Englisch"_s, true},
        {u"fra"_s, u"fr-FR"_s, u"Französisch"_s, true},
        {u"spa"_s, u"es-ES"_s, u"Spanisch"_s, true},
        {u"ita"_s, u"it-IT"_s, u"Italienisch"_s, true},
    };
    return languages;
}

const QList<OCRLanguage> &AppSettings::downloadableLanguages()
{
    // The last column is false here and true in the bundled list; a language that becomes bundled
    // has to move to that list and change this value.
    static const QList<OCRLanguage> languages = {
        {u"por"_s, u"pt-PT"_s, u"Portugiesisch"_s, false},
        {u"nld"_s, u"nl-NL"_s, u"Niederländisch"_s, false},
        {u"pol"_s, u"pl-PL"_s, u"Polnisch"_s, false},
        {u"tur"_s, u"tr-TR"_s, u"Türkisch"_s, false},
        {u"rus"_s, u"ru-RU"_s, u"Russisch"_s, false},
        {u"jpn"_s, u"ja-JP"_s, u"Japanisch"_s, false},
        {u"chi_sim"_s, u"zh-Hans"_s, u"Chinesisch (vereinfacht)"_s, false},
    };
    return languages;
}
