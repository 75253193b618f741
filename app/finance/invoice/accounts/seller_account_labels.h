// How a seller tax account and a returned login status read on the account list: login label and
// colour, the card's action, the binding text and the note under a remembered status.
#pragma once

#include "app/finance/red_invoice/login/tax_bureau_login_records.h"

#include <QColor>

namespace kestrin::finance {

QString accountLoginLabel(const SellerTaxAccount &account);
QColor accountLoginColor(const SellerTaxAccount &account);
QString statusLoginLabel(const TaxBureauLoginStatus &status);
QColor statusLoginColor(const TaxBureauLoginStatus &status);
// "查看登录状态", "重新登录" or "去登录".
QString accountActionLabel(const SellerTaxAccount &account);
// "已绑定", "未绑定", the value as it came, or "-".
QString bindingLabel(const SellerTaxAccount &account);
// The line under a remembered status.
QString rememberedStatusNote(const TaxBureauLoginStatus &status);
// taxpayerNum + "|" + accountNo.
QString accountStatusKey(const SellerTaxAccount &account);
// The account the list opens the login for by itself: a preferred one (tax-filing default or
// shared service) needing action, any needing action, a preferred one, the first; none when empty.
std::optional<SellerTaxAccount> autoLoginTarget(const QList<SellerTaxAccount> &accounts);

}  // namespace kestrin::finance
