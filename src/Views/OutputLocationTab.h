#pragma once

#include "SettingsForm.h"

// The second part of the output category: whether finished documents are saved next to their
// input, with a caption that explains the current choice.
class OutputLocationTab final : public SettingsForm
{
    Q_OBJECT

public:
    explicit OutputLocationTab(QWidget *parent = nullptr);

private:
    TokenLabel *m_caption = nullptr;
};
