#pragma once

#include "Platform/Store.h"

#include <QAbstractButton>

class ActivityIndicator;
class QLabel;
class TipJarManager;

// One tip of the tip jar as a single row: symbol, title and subtitle, and the price, which gives
// way to an activity indicator while this tip is being bought. Every tip row is disabled during
// any purchase.
class TipButton final : public QAbstractButton
{
    Q_OBJECT

public:
    TipButton(StoreProduct product, TipJarManager &manager, QWidget *parent = nullptr);

    const StoreProduct &product() const { return m_product; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPurchaseState();

    StoreProduct m_product;
    TipJarManager &m_manager;
    QLabel *m_price = nullptr;
    ActivityIndicator *m_indicator = nullptr;
};
