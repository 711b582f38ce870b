/*
 * Builds the settings form for output format, image quality, page format and the image switch,
 * section by section from top to bottom. Each control is given the stored value first and then
 * connected to a handler that writes the user's choice straight to the shared AppSettings. Two of
 * those settings also lead back here: their change signals call showOutputFormat and
 * showDetectionMode, which swap the headers and show or hide the manual page controls. The pickers
 * themselves take the stored value once, while the form is built.
 */
#include "QualityFormatTab.h"

#include "Models/AppSettings.h"
#include "Models/LocalizationManager.h"

#include <QVBoxLayout>

namespace {

// One of two headers over the same controls: the plain title or the title with its hint. Both
// are made once and the stored value decides which one shows.
QWidget *headerPair(QLabel *plain, HintHeader *withHint, QWidget *parent)
{
    // Adding the headers to the layout makes them children of this new widget, which matters
    // because the caller creates them without a parent. A hidden widget takes no room in a box
    // layout, so with zero spacing the header that shows fills the place alone.
    auto *pair = new QWidget(parent);
    auto *layout = new QVBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(plain);
    layout->addWidget(withHint);
    return pair;
}

} // namespace

QualityFormatTab::QualityFormatTab(QWidget *parent)
    : SettingsForm(parent)
{
    setObjectName(QStringLiteral("qualityFormatTab"));
    AppSettings &settings = AppSettings::shared();
    const LocalizationManager &localization = LocalizationManager::shared();

    m_outputFormatTitle = sectionTitle(localization.t(L::section_output_format));
    m_outputFormatTitle->setObjectName(QStringLiteral("outputFormatTitleLabel"));
    m_outputFormatHint = hintHeader(localization.t(L::section_output_format), localization.t(L::format_note_non_docx));
    m_outputFormatHint->setObjectName(QStringLiteral("outputFormatHintHeader"));
    QVBoxLayout *format = addSection(headerPair(m_outputFormatTitle, m_outputFormatHint, this));
    auto *formatPicker = new PopupPicker(enumOptions<OutputFormat>(), localization.t(L::format_label), this);
    formatPicker->setObjectName(QStringLiteral("outputFormatPicker"));
    // Selecting in code does not emit chosen, so showing the stored value here does not write it
    // back.
    formatPicker->setSelectedRaw(Enums::rawValue(settings.outputFormat()));
    connect(formatPicker, &PopupPicker::chosen, this,
            [](const QString &raw) { AppSettings::shared().setOutputFormatRaw(raw); });
    format->addWidget(formatPicker, 0, Qt::AlignLeft);

    QVBoxLayout *quality =
        addSection(hintHeader(localization.t(L::section_image_quality), localization.t(L::quality_hint)));
    auto *qualityPicker = new PopupPicker(enumOptions<ImageQuality>(), localization.t(L::quality_label), this);
    qualityPicker->setObjectName(QStringLiteral("imageQualityPicker"));
    qualityPicker->setSelectedRaw(Enums::rawValue(settings.imageQuality()));
    connect(qualityPicker, &PopupPicker::chosen, this,
            [](const QString &raw) { AppSettings::shared().setImageQualityRaw(raw); });
    quality->addWidget(qualityPicker, 0, Qt::AlignLeft);

    m_pageFormatTitle = sectionTitle(localization.t(L::section_page_format));
    m_pageFormatTitle->setObjectName(QStringLiteral("pageFormatTitleLabel"));
    m_pageFormatHint = hintHeader(localization.t(L::section_page_format), localization.t(L::auto_detect_hint));
    m_pageFormatHint->setObjectName(QStringLiteral("pageFormatHintHeader"));
    // The headers must be inside the pair before showDetectionMode runs, because making a widget
    // without a parent visible would open it as a window of its own.
    QVBoxLayout *page = addSection(headerPair(m_pageFormatTitle, m_pageFormatHint, this));
    auto *detectionPicker = new SegmentedPicker(enumOptions<FormatDetectionMode>(), QString(), this);
    detectionPicker->setObjectName(QStringLiteral("formatDetectionPicker"));
    detectionPicker->setSelectedRaw(Enums::rawValue(settings.formatDetectionMode()));
    connect(detectionPicker, &SegmentedPicker::chosen, this,
            [](const QString &raw) { AppSettings::shared().setFormatDetectionModeRaw(raw); });
    page->addWidget(detectionPicker);

    // Hidden in the automatic mode; the stored format and orientation stay as they are meanwhile.
    m_manualFormat = new QWidget(this);
    m_manualFormat->setObjectName(QStringLiteral("manualPageFormat"));
    auto *manualLayout = new QVBoxLayout(m_manualFormat);
    manualLayout->setContentsMargins(0, 0, 0, 0);
    manualLayout->setSpacing(rowSpacing);
    // Page formats are listed by displayName instead of the label function that the one-argument
    // form of enumOptions uses.
    auto *pageFormatPicker = new PopupPicker(enumOptions<PageFormat>([](PageFormat value) { return displayName(value); }), localization.t(L::format_label_manual), m_manualFormat);
    pageFormatPicker->setObjectName(QStringLiteral("pageFormatPicker"));
    pageFormatPicker->setSelectedRaw(Enums::rawValue(settings.pageFormat()));
    connect(pageFormatPicker, &PopupPicker::chosen, this,
            [](const QString &raw) { AppSettings::shared().setPageFormatRaw(raw); });
    manualLayout->addWidget(pageFormatPicker, 0, Qt::AlignLeft);
    auto *orientationPicker =
        new SegmentedPicker(enumOptions<PageOrientation>(), localization.t(L::orientation_label), m_manualFormat);
    orientationPicker->setObjectName(QStringLiteral("pageOrientationPicker"));
    orientationPicker->setSelectedRaw(Enums::rawValue(settings.pageOrientation()));
    connect(orientationPicker, &SegmentedPicker::chosen, this,
            [](const QString &raw) { AppSettings::shared().setPageOrientationRaw(raw); });
    manualLayout->addWidget(orientationPicker);
    // Placed in the same section as the detection picker, so the form closes up beneath that
    // picker when the manual controls are hidden.
    page->addWidget(m_manualFormat);

    QVBoxLayout *images = addSection();
    auto *keepImages = new SwitchToggle(localization.t(L::keep_images_toggle), this);
    keepImages->setObjectName(QStringLiteral("keepImagesToggle"));
    // Set before the connection below, since toggled also fires for changes made in code and would
    // store the value again while the form is built.
    keepImages->setChecked(settings.keepImagesInDocx());
    connect(keepImages, &QAbstractButton::toggled, this,
            [](bool on) { AppSettings::shared().setKeepImagesInDocx(on); });
    images->addWidget(keepImages);

    // The change signals carry the new value before it is stored.
    showOutputFormat(settings.outputFormatRaw());
    showDetectionMode(settings.formatDetectionModeRaw());
    // From here on the headers follow the settings whoever changes them. Both slots work from the
    // signal's argument; reading AppSettings inside them would still give the old value.
    connect(&settings, &AppSettings::outputFormatRawChanged, this, &QualityFormatTab::showOutputFormat);
    connect(&settings, &AppSettings::formatDetectionModeRawChanged, this, &QualityFormatTab::showDetectionMode);
}

// Exactly one of the two headers is visible afterwards: the plain title for docx, the one with the
// hint for every other format.
void QualityFormatTab::showOutputFormat(const QString &raw)
{
    const bool docx = Enums::fromRaw<OutputFormat>(raw) == OutputFormat::docx;
    m_outputFormatTitle->setVisible(docx);
    m_outputFormatHint->setVisible(!docx);
}

// In manual mode the plain title and the manual controls show together; otherwise the header with
// the automatic detection hint stands alone.
void QualityFormatTab::showDetectionMode(const QString &raw)
{
    const bool manual = Enums::fromRaw<FormatDetectionMode>(raw) == FormatDetectionMode::manual;
    m_pageFormatTitle->setVisible(manual);
    m_pageFormatHint->setVisible(!manual);
    m_manualFormat->setVisible(manual);
}
