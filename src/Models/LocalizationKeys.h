/*
 * Lists the keys of the interface texts once, as a macro that applies another macro X to each
 * name, and derives the enumeration L and its size from that list. A place that expands the list
 * defines X as the piece of code it wants for one name, and undefines this helper afterwards so
 * that it does not leak into including files. The names become enumerators and also string text,
 * so each has to be a valid identifier and may appear only once. Callers pass an L to localized
 * and get the text back, so they need no key strings of their own.
 */
#pragma once

// Every interface text key, in declaration order. The raw text of a key is its name.
// One list feeds the enumeration and the table of names, so the two never disagree.
#define PAGORA_LOCALIZATION_KEYS(X) \
    X(settings_tab_general) \
    X(settings_tab_ai) \
    X(settings_tab_support) \
    X(section_language) \
    X(language_label) \
    X(language_restart_hint) \
    X(section_appearance) \
    X(section_app_icon) \
    X(icon_updated_hint) \
    X(auto_open_document_toggle) \
    X(section_output_location) \
    X(save_to_input_location_toggle) \
    X(save_to_input_location_desc_enabled) \
    X(save_to_input_location_desc_disabled) \
    X(section_output_format) \
    X(format_label) \
    X(format_note_non_docx) \
    X(section_image_quality) \
    X(quality_label) \
    X(quality_hint) \
    X(section_page_format) \
    X(auto_detect_hint) \
    X(format_label_manual) \
    X(orientation_label) \
    X(keep_images_toggle) \
    X(section_ocr_engine) \
    X(engine_label) \
    X(engine_hint) \
    X(section_bundled_languages) \
    X(section_additional_languages) \
    X(load_button) \
    X(download_hint) \
    X(download_failed_message) \
    X(section_ai_enhancement) \
    X(ai_description) \
    X(toggle_ai_refinement) \
    X(method_label) \
    X(section_custom_template) \
    X(remove_button) \
    X(choose_template_button) \
    X(template_disabled_message) \
    X(template_info_message) \
    X(section_preset) \
    X(preset_label) \
    X(preset_hint) \
    X(section_headings) \
    X(section_body_text) \
    X(body_label) \
    X(small_text_label) \
    X(font_bold_label) \
    X(website_button) \
    X(github_button) \
    X(email_button) \
    X(status_ready) \
    X(status_error) \
    X(settings_done_button) \
    X(ai_speed_privacy_note) \
    X(ai_external_warning_title) \
    X(ai_external_warning_message) \
    X(ai_external_warning_ok) \
    X(ai_external_warning_cancel) \
    X(support_toolbar_tooltip) \
    X(settings_area_output) \
    X(settings_area_text) \
    X(menu_show_statusbar) \
    X(menu_hide_statusbar) \
    X(about_button) \
    X(help_tooltip) \
    X(about_credits) \
    X(about_window_title) \
    X(about_version_label) \
    X(about_homepage_button) \
    X(about_license_button) \
    X(about_license_placeholder_title) \
    X(about_license_placeholder_message) \
    X(about_components_title) \
    X(about_component_author_prefix) \
    X(about_close_button) \
    X(menu_about_app) \
    X(menu_quit_app) \
    X(menu_hide_app) \
    X(menu_hide_others) \
    X(menu_show_all) \
    X(menu_undo) \
    X(menu_redo) \
    X(menu_cut) \
    X(menu_copy) \
    X(menu_paste) \
    X(menu_select_all) \
    X(menu_minimize) \
    X(menu_zoom) \
    X(menu_bring_all_to_front) \
    X(menu_help_app) \
    X(merge_pdfs_toggle) \
    X(merge_pdfs_hint) \
    X(merge_drop_zone_title) \
    X(merge_drop_zone_subtitle) \
    X(merge_result_title) \
    X(merge_result_message) \
    X(merge_action_recognize) \
    X(merge_action_save) \
    X(merged_pdf_default_name) \
    X(pdf_save_panel_title) \
    X(pdf_save_prompt) \
    X(error_no_valid_pdfs) \
    X(error_merge_only_pdfs) \
    X(tipjar_title) \
    X(tipjar_description) \
    X(products_unavailable_label) \
    X(products_unavailable_desc) \
    X(thank_you_message) \
    X(select_files_button) \
    X(paste_clipboard_button) \
    X(paste_clipboard_help) \
    X(share_button) \
    X(print_button) \
    X(show_in_finder_button) \
    X(batch_dialog_title) \
    X(batch_merge_option) \
    X(batch_separate_option) \
    X(cancel_button) \
    X(drop_zone_title) \
    X(drop_zone_subtitle) \
    X(file_loading_progress) \
    X(text_extracting_progress) \
    X(ocr_running_progress) \
    X(docx_building_progress) \
    X(ai_refining_progress) \
    X(conversion_cancelled) \
    X(ai_skip_button) \
    X(done_single_file) \
    X(done_multiple_files) \
    X(error_clipboard_read) \
    X(error_clipboard_no_image) \
    X(error_template_dialog_message) \
    X(ai_provider_label) \
    X(api_key_label) \
    X(api_model_label) \
    X(openrouter_key_label) \
    X(openrouter_model_hint) \
    X(ollama_url_hint) \
    X(ollama_model_hint) \
    X(save_key_button) \
    X(test_button) \
    X(manage_account_link) \
    X(openrouter_link) \
    X(api_key_saved) \
    X(openrouter_key_saved) \
    X(save_failed) \
    X(testing_message) \
    X(test_success) \
    X(test_failed) \
    X(model_downloaded) \
    X(download_failed) \
    X(ollama_not_found_label) \
    X(model_active_label) \
    X(model_use_button) \
    X(model_download_button) \
    X(approx_size_label) \
    X(enum_theme_system) \
    X(enum_theme_light) \
    X(enum_theme_dark) \
    X(enum_icon_light) \
    X(enum_icon_dark) \
    X(enum_format_auto_detect) \
    X(enum_format_manual_select) \
    X(enum_page_portrait) \
    X(enum_page_landscape) \
    X(enum_quality_draft) \
    X(enum_quality_standard) \
    X(enum_quality_high) \
    X(enum_quality_maximum) \
    X(enum_output_docx) \
    X(enum_output_rtf) \
    X(enum_output_odt) \
    X(enum_ocr_vision_auto) \
    X(enum_ocr_vision_only) \
    X(enum_ocr_tesseract) \
    X(enum_preset_sansserif) \
    X(enum_preset_serif) \
    X(enum_ai_method_local) \
    X(enum_ai_method_direct) \
    X(enum_ai_method_openrouter) \
    X(enum_ai_method_ollama) \
    X(enum_ai_provider_anthropic) \
    X(enum_ai_provider_openai) \
    X(enum_ai_provider_grok) \
    X(enum_ai_provider_gemini) \
    X(ai_method_explanation_local) \
    X(ai_method_explanation_direct) \
    X(ai_method_explanation_openrouter) \
    X(ai_method_explanation_ollama) \
    X(enum_ai_method_apple) \
    X(ai_method_explanation_apple) \
    X(ai_apple_available) \
    X(ai_apple_unavailable_device) \
    X(ai_apple_unavailable_disabled) \
    X(ai_apple_unavailable_not_ready) \
    X(ai_apple_unavailable_os) \
    X(ai_advanced_section) \
    X(heading_h1_suffix) \
    X(heading_h2_suffix) \
    X(settings_tooltip) \
    X(batch_dialog_message) \
    X(ok_button) \
    X(tip_coffee_title) \
    X(tip_coffee_subtitle) \
    X(tip_coffee_thanks) \
    X(tip_wrap_title) \
    X(tip_wrap_subtitle) \
    X(tip_wrap_thanks) \
    X(tip_pizza_title) \
    X(tip_pizza_subtitle) \
    X(tip_pizza_thanks) \
    X(tip_default_thanks) \
    X(thank_you_title) \
    X(save_panel_title) \
    X(save_prompt) \
    X(merged_document_default_name) \
    X(converted_default_name) \
    X(folder_panel_title) \
    X(choose_prompt) \
    X(theme_label) \
    X(error_unsupported_file) \
    X(error_tools_missing) \
    X(error_docx_generation_failed) \
    X(error_no_content_extracted) \
    X(error_missing_api_key) \
    X(error_invalid_server_url) \
    X(error_download_http_status) \
    X(error_ai_unexpected_response) \
    X(error_ai_http_failed)

#include <QString>

#include <array>
#include <cstddef>

// The interface text keys; `t` looks them up in the current interface language.
enum class L {
// Expands each name to itself plus a comma, so the enumerators get no explicit values and count up
// from 0: settings_tab_general is 0, settings_tab_ai is 1 and settings_tab_support is 2. These
// values are positions in the list, and rawValue uses them directly as indexes into its table of
// names, so giving one enumerator a value of its own would break that lookup. Inserting, removing
// or moving an entry renumbers the ones behind it. Code rebuilt from the list follows along, but a
// number kept outside the program would then mean another key, whereas the name stays stable.
#define PAGORA_L_ENUM_CASE(name) name,
    // A new key goes into the list as one more X(...) line, and all lines but the last must end in
    // a backslash, because the macro definition stops at the first line without one. A // comment
    // inside the list would swallow the entries after it, since the lines are joined before
    // comments are removed. The comma left behind the last enumerator is allowed in C++. A name
    // entered twice stops the build here with a redefined enumerator.
    PAGORA_LOCALIZATION_KEYS(PAGORA_L_ENUM_CASE)
#undef PAGORA_L_ENUM_CASE
};

namespace LocalizationKeys {

// Counts the keys at compile time by turning each name into +1: the first three entries alone
// would give 0 +1 +1 +1 = 3. The result equals the value of the last enumerator,
// error_ai_http_failed, plus one, so valid keys run from 0 to count - 1. It has to be a constant
// expression because it sizes the arrays in allKeys and rawValue, and it grows by itself when an
// entry is added. The helper ignores its parameter, and the semicolon stands after the #undef
// because the whole expansion is one initializer.
inline constexpr std::size_t count = 0
#define PAGORA_L_COUNT(name) +1
    PAGORA_LOCALIZATION_KEYS(PAGORA_L_COUNT)
#undef PAGORA_L_COUNT
    ;

// All keys in declaration order.
const std::array<L, count> &allKeys() noexcept;

// The key's raw text: its name in snake case.
QString rawValue(L key);

} // namespace LocalizationKeys

// The key's text in the interface language of this run (LocalizationManager::t).
QString localized(L key);
