// The analysis tab: header "经营分析" and one card per analysis kind; a card opens that kind's
// analysis page over the section.
#pragma once

#include <QWidget>

namespace kestrin::business {

class BusinessSession;

// 4 cards per row from 900, 2 from 560, else 1.
int analysisOverviewColumns(int width);

class BusinessAnalysisEntryPage : public QWidget {
    Q_OBJECT
public:
    explicit BusinessAnalysisEntryPage(BusinessSession *session, QWidget *parent = nullptr);

private:
    BusinessSession *m_session;
};

}  // namespace kestrin::business
