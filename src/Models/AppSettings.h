#pragma once

#include "AISettings.h"
#include "OCRLanguage.h"
#include "SettingsEnums.h"
#include "TypographySettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

// The names under which the settings are stored. They are part of every user's settings file and
// never change. Their defaults live in one table in AppSettings.cpp.
namespace SettingsKey {
inline constexpr QStringView appLanguage = u"appLanguage";
inline constexpr QStringView theme = u"theme";
inline constexpr QStringView imageQuality = u"imageQuality";
inline constexpr QStringView outputFormat = u"outputFormat";
inline constexpr QStringView pageFormat = u"pageFormat";
inline constexpr QStringView pageOrientation = u"pageOrientation";
inline constexpr QStringView formatDetectionMode = u"formatDetectionMode";
inline constexpr QStringView ocrEngine = u"ocrEngine";
inline constexpr QStringView ocrLanguages = u"ocrLanguages";
inline constexpr QStringView keepImagesInDocx = u"keepImagesInDocx";
inline constexpr QStringView autoOpenAfterConvert = u"autoOpenAfterConvert";
inline constexpr QStringView saveToInputLocation = u"saveToInputLocation";
inline constexpr QStringView appIcon = u"appIcon";
inline constexpr QStringView customTemplatePath = u"customTemplatePath";
inline constexpr QStringView typographyPreset = u"typographyPreset";
inline constexpr QStringView typographySettingsJSON = u"typographySettingsJSON";
// Window state, owned by the views.
inline constexpr QStringView showStatusBar = u"showStatusBar";
inline constexpr QStringView settingsPanelCategory = u"settingsPanelCategory";
} // namespace SettingsKey

// The one settings object of the application. Every value lives in QSettings (organization and
// application "Pagora", native format), key by key; nothing is cached, so every reader sees the
// last write and an absent key reads as its default. No read ever fails: a stored text that names
// no case reads as the enumeration's default.
//
// Every setter first announces the change (its signal carries the new value, so a slot need not
// read it back) and then stores it. All writes happen on the main thread.
class AppSettings final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appLanguageRaw READ appLanguageRaw WRITE setAppLanguageRaw NOTIFY appLanguageRawChanged)
    Q_PROPERTY(QString themeRaw READ themeRaw WRITE setThemeRaw NOTIFY themeRawChanged)
    Q_PROPERTY(QString imageQualityRaw READ imageQualityRaw WRITE setImageQualityRaw NOTIFY imageQualityRawChanged)
    Q_PROPERTY(QString outputFormatRaw READ outputFormatRaw WRITE setOutputFormatRaw NOTIFY outputFormatRawChanged)
    Q_PROPERTY(QString pageFormatRaw READ pageFormatRaw WRITE setPageFormatRaw NOTIFY pageFormatRawChanged)
    Q_PROPERTY(QString pageOrientationRaw READ pageOrientationRaw WRITE setPageOrientationRaw NOTIFY
                   pageOrientationRawChanged)
    Q_PROPERTY(QString formatDetectionModeRaw READ formatDetectionModeRaw WRITE setFormatDetectionModeRaw NOTIFY
                   formatDetectionModeRawChanged)
    Q_PROPERTY(QString ocrEngineRaw READ ocrEngineRaw WRITE setOcrEngineRaw NOTIFY ocrEngineRawChanged)
    Q_PROPERTY(QString ocrLanguagesRaw READ ocrLanguagesRaw WRITE setOcrLanguagesRaw NOTIFY ocrLanguagesRawChanged)
    Q_PROPERTY(bool keepImagesInDocx READ keepImagesInDocx WRITE setKeepImagesInDocx NOTIFY keepImagesInDocxChanged)
    Q_PROPERTY(bool autoOpenAfterConvert READ autoOpenAfterConvert WRITE setAutoOpenAfterConvert NOTIFY
                   autoOpenAfterConvertChanged)
    Q_PROPERTY(bool saveToInputLocation READ saveToInputLocation WRITE setSaveToInputLocation NOTIFY
                   saveToInputLocationChanged)
    Q_PROPERTY(QString appIconRaw READ appIconRaw WRITE setAppIconRaw NOTIFY appIconRawChanged)
    Q_PROPERTY(QString customTemplatePathRaw READ customTemplatePathRaw WRITE setCustomTemplatePathRaw NOTIFY
                   customTemplatePathRawChanged)
    Q_PROPERTY(bool showStatusBar READ showStatusBar WRITE setShowStatusBar NOTIFY showStatusBarChanged)
    Q_PROPERTY(QString settingsPanelCategory READ settingsPanelCategory WRITE setSettingsPanelCategory NOTIFY
                   settingsPanelCategoryChanged)

public:
    // Sets the appearance of the running application; the window layer installs it.
    using ThemeApplier = std::function<void(AppTheme)>;

    // Created on first use and kept until the process ends.
    static AppSettings &shared();

    // --- Stored values, read and written as stored ---
    QString appLanguageRaw() const;
    void setAppLanguageRaw(const QString &value);
    // Writing the text alone does not apply the theme; setTheme() does.
    QString themeRaw() const;
    void setThemeRaw(const QString &value);
    QString imageQualityRaw() const;
    void setImageQualityRaw(const QString &value);
    QString outputFormatRaw() const;
    void setOutputFormatRaw(const QString &value);
    QString pageFormatRaw() const;
    void setPageFormatRaw(const QString &value);
    QString pageOrientationRaw() const;
    void setPageOrientationRaw(const QString &value);
    QString formatDetectionModeRaw() const;
    void setFormatDetectionModeRaw(const QString &value);
    QString ocrEngineRaw() const;
    void setOcrEngineRaw(const QString &value);
    // OCR language codes joined with ",".
    QString ocrLanguagesRaw() const;
    void setOcrLanguagesRaw(const QString &value);
    // Stored for the output tab's switch; nothing else reads it.
    bool keepImagesInDocx() const;
    void setKeepImagesInDocx(bool value);
    // Stored for the general tab's switch; nothing else reads it.
    bool autoOpenAfterConvert() const;
    void setAutoOpenAfterConvert(bool value);
    bool saveToInputLocation() const;
    void setSaveToInputLocation(bool value);
    QString appIconRaw() const;
    void setAppIconRaw(const QString &value);
    // A file path, empty for none.
    QString customTemplatePathRaw() const;
    void setCustomTemplatePathRaw(const QString &value);

    // --- Window state, owned by the views ---
    bool showStatusBar() const;
    void setShowStatusBar(bool value);
    // The raw text of the settings category last shown; kept as stored even when it names none.
    QString settingsPanelCategory() const;
    void setSettingsPanelCategory(const QString &value);

    // --- Typed views, parsed from the stored text at every read ---
    AppTheme theme() const;
    // Announces, stores, then applies the theme at once, also when it did not change.
    void setTheme(AppTheme theme);
    ImageQuality imageQuality() const;
    OutputFormat outputFormat() const;
    PageFormat pageFormat() const;
    PageOrientation pageOrientation() const;
    FormatDetectionMode formatDetectionMode() const;
    OCREngine ocrEngine() const;
    AppIconChoice appIcon() const;
    // The stored codes in stored order, empty pieces dropped; nothing is trimmed or checked.
    QStringList ocrLanguages() const;
    // The template file, if the stored path names a file that exists at this moment.
    std::optional<QUrl> customTemplateURL() const;

    // --- Typography ---
    TypographyPreset typographyPreset() const;
    // Stores only the preset; the stored typography stays as it is.
    void setTypographyPreset(TypographyPreset preset);
    // The stored typography, or the current preset's defaults while none is stored or the stored
    // one is damaged or incomplete.
    TypographySettings typography() const;
    void setTypography(const TypographySettings &typography);

    // --- OCR language catalogue, shipped languages first ---
    static const QList<OCRLanguage> &bundledLanguages();
    static const QList<OCRLanguage> &downloadableLanguages();

    // The theme setter calls this after storing. Without one (headless runs) nothing is applied.
    void setThemeApplier(ThemeApplier applier);

Q_SIGNALS:
    // Each is emitted with the new value just before it is stored.
    void appLanguageRawChanged(const QString &value);
    void themeRawChanged(const QString &value);
    void imageQualityRawChanged(const QString &value);
    void outputFormatRawChanged(const QString &value);
    void pageFormatRawChanged(const QString &value);
    void pageOrientationRawChanged(const QString &value);
    void formatDetectionModeRawChanged(const QString &value);
    void ocrEngineRawChanged(const QString &value);
    void ocrLanguagesRawChanged(const QString &value);
    void keepImagesInDocxChanged(bool value);
    void autoOpenAfterConvertChanged(bool value);
    void saveToInputLocationChanged(bool value);
    void appIconRawChanged(const QString &value);
    void customTemplatePathRawChanged(const QString &value);
    void showStatusBarChanged(bool value);
    void settingsPanelCategoryChanged(const QString &value);
    void typographyPresetChanged(TypographyPreset preset);
    void typographyChanged(const TypographySettings &typography);

private:
    explicit AppSettings(QObject *parent = nullptr);

    // One key of the store: the stored value, or the key's default from the table when absent (an
    // invalid value for a key without a default).
    static QVariant readValue(QStringView key);
    static QString readText(QStringView key);
    static bool readBool(QStringView key);
    static void writeValue(QStringView key, const QVariant &value);

    ThemeApplier m_themeApplier;

    // Further blocks of settings declare their members below.

    // --- AI refinement (defined in AISettings.cpp) ---
    // Whether the chosen method has all it needs (aiIsConfigured) depends on the key store and
    // the on-device model, so it lives with them: Engine/AI/AIConfiguration.h.
public:
    bool aiRefinementEnabled() const;
    void setAiRefinementEnabled(bool enabled);
    AIMethod aiMethod() const;
    void setAiMethod(AIMethod method);
    AIAPIProvider aiAPIProvider() const;
    void setAiAPIProvider(AIAPIProvider provider);
    // One model name serves every provider of the direct method; the provider's default model
    // applies only while none (or an empty text) is stored.
    QString aiAPIModel() const;
    void setAiAPIModel(const QString &model);
    QString aiOpenRouterModel() const;
    void setAiOpenRouterModel(const QString &model);
    // The server of the Ollama / Open-WebUI method as the user typed it; the local server when
    // none is stored.
    QString aiOllamaBaseURL() const;
    void setAiOllamaBaseURL(const QString &address);
    // Stored as typed; empty when absent.
    QString aiOllamaModel() const;
    void setAiOllamaModel(const QString &model);
    // The file name of the chosen catalog model; empty when absent.
    QString aiLocalModelFile() const;
    void setAiLocalModelFile(const QString &fileName);

Q_SIGNALS:
    // Each is emitted with the new value just before it is stored.
    void aiRefinementEnabledChanged(bool enabled);
    void aiMethodChanged(AIMethod method);
    void aiAPIProviderChanged(AIAPIProvider provider);
    void aiAPIModelChanged(const QString &model);
    void aiOpenRouterModelChanged(const QString &model);
    void aiOllamaBaseURLChanged(const QString &address);
    void aiOllamaModelChanged(const QString &model);
    void aiLocalModelFileChanged(const QString &fileName);
    // --- end of AI refinement ---
};
