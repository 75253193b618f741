// What the wide dialog and the compact sheet both hand to an action: the comment and node each
// action takes, and the two checks that keep a confirmation open.
#include "app/approval/centre/approval_action_rules.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;

// Each row passes an action type, a raw comment and an optional node to checkApprovalActionInput,
// which answers with either the cleaned input to send or the problem that refuses it. The rows are
// independent and hold no state.
TEST(ApprovalActionInputTest, EachActionTakesWhatItNeeds)
{
    struct Case
    {
        const char *name;
        ApprovalActionType type;
        QString comment;
        std::optional<QString> node;
        std::optional<ApprovalActionInput> input;  // none: refused with problem
        // Read only when input is empty, so accepted rows can leave this default alone.
        ApprovalInputProblem problem = ApprovalInputProblem::missingRejectReason;
    };
    // Comments are trimmed, and one that is blank afterwards becomes no comment at all. A node
    // that is present but empty is refused like a missing one. Data an action does not use is
    // dropped, not refused.
    const Case cases[] = {
        {"approve without a comment", ApprovalActionType::approve, "  ", std::nullopt, ApprovalActionInput{}},
        {"approve trims its comment", ApprovalActionType::approve, " 同意 \n", std::nullopt, ApprovalActionInput{"同意", std::nullopt}},
        {"reject needs a reason", ApprovalActionType::reject, " \t", std::nullopt, std::nullopt, ApprovalInputProblem::missingRejectReason},
        {"reject with its reason", ApprovalActionType::reject, "金额不符", std::nullopt, ApprovalActionInput{"金额不符", std::nullopt}},
        {"return without a node", ApprovalActionType::returnTo, "补材料", std::nullopt, std::nullopt, ApprovalInputProblem::missingReturnNode},
        {"return with an empty node", ApprovalActionType::returnTo, "", QString(), std::nullopt, ApprovalInputProblem::missingReturnNode},
        {"return to a node", ApprovalActionType::returnTo, "补材料", "node-2", ApprovalActionInput{"补材料", "node-2"}},
        {"revoke takes no comment", ApprovalActionType::revoke, "不用了", std::nullopt, ApprovalActionInput{}},
        {"a node counts for returns only", ApprovalActionType::approve, "", "node-2", ApprovalActionInput{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = checkApprovalActionInput(c.type, c.comment, c.node);
        if (c.input) {
            // The assertion must come before std::get, which throws when the variant holds the
            // other alternative.
            ASSERT_TRUE(std::holds_alternative<ApprovalActionInput>(checked));
            EXPECT_EQ(std::get<ApprovalActionInput>(checked), *c.input);
        } else {
            ASSERT_TRUE(std::holds_alternative<ApprovalInputProblem>(checked));
            EXPECT_EQ(std::get<ApprovalInputProblem>(checked), c.problem);
        }
    }
}
