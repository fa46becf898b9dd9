// The text page: the text box's text, changed while the user types and put
// back as it was on Cancel.
#include "prop_internal.h"

const CRuntimeClass* CkGraphPageText::RuntimeClassOf()
{
    static const CRuntimeClass record {"CkGraphPageText", 0xFFFF, nullptr, CkGraphPageBase::RuntimeClassOf()};
    return &record;
}

const CRuntimeClass* CkGraphPageText::GetRuntimeClass() const
{
    return RuntimeClassOf();
}

CkGraphPageText::CkGraphPageText()
    : CkGraphPageBase(IDD_OVR_PAGE_TEXT)
{
    SetTitle(IDS_OVR_PAGE_TEXT);
}

BOOL CkGraphPageText::OnInitDialog()
{
    if (!CkGraphPageBase::OnInitDialog())
        return FALSE;
    m_pText = dynamic_cast<CkGraphObjText*>(m_pObj);
    if (m_pText == nullptr) {
        m_bInitialised = FALSE;
        return FALSE;
    }
    m_strText = m_pText->GetText();
    m_strOpening = m_strText;
    // The edit's own limit would cut a long text.
    SendDlgItemMessage(m_hwnd, ksovr::IDC_TEXT_EDIT, EM_LIMITTEXT, 0, 0);
    setItemText(ksovr::IDC_TEXT_EDIT, m_strText);
    return TRUE;
}

BOOL CkGraphPageText::OnCommand(UINT id, UINT code, HWND)
{
    if (id != ksovr::IDC_TEXT_EDIT || code != EN_CHANGE)
        return FALSE;
    const std::string now = itemText(ksovr::IDC_TEXT_EDIT);
    // Our own filling of the edit is not the user's typing.
    if (now == m_strText)
        return TRUE;
    m_strText = now;
    m_pText->SetText(m_strText, FALSE);
    CkGraphPropSheet* sheet = GetSheet();
    if (sheet != nullptr && sheet->m_bUseAsDefault)
        setModified(true);
    return TRUE;
}

BOOL CkGraphPageText::OnApply()
{
    if (!m_bInitialised)
        return TRUE;
    m_pText->SetText(m_strText, TRUE);
    ApplyDefault();
    return TRUE;
}

void CkGraphPageText::OnOK()
{
    if (m_bInitialised)
        m_pText->SetText(m_strText, TRUE);
}

void CkGraphPageText::OnCancel()
{
    if (m_bInitialised)
        m_pText->SetText(m_strOpening, FALSE);
}
