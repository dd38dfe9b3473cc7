-- Trade library: the result lists of the statements over a date range (605 客户应收款时间段报表,
-- 604 供应商应付账报表(时间段)) and of the account ledgers (601 客户往来账, 603 供应商往来账). The
-- reports compute their rows (openings and partner moves over the range); the views below hold no
-- row and name the columns of those rows, so that the result-list setup offers them under their
-- descriptions. Statement rows: the partner's name, then opening, raised, lowered and closing
-- (famount1 to famount4). Ledger rows: name, summary, bill number, date, increase, decrease, the
-- running balance and, for customers, the note.

CREATE VIEW vCustStatement AS
SELECT fitemid AS fcustid, fNumber AS fcustidnumber, fName AS fcustidname,
       CAST(0 AS NUMERIC(18, 6)) AS famount1, CAST(0 AS NUMERIC(18, 6)) AS famount2,
       CAST(0 AS NUMERIC(18, 6)) AS famount3, CAST(0 AS NUMERIC(18, 6)) AS famount4
FROM tblOrganization WHERE 1 = 0;

CREATE VIEW vSuppStatement AS
SELECT fitemid AS fsupplyid, fNumber AS fsupplyidnumber, fName AS fsupplyidname,
       CAST(0 AS NUMERIC(18, 6)) AS famount1, CAST(0 AS NUMERIC(18, 6)) AS famount2,
       CAST(0 AS NUMERIC(18, 6)) AS famount3, CAST(0 AS NUMERIC(18, 6)) AS famount4
FROM tblSupply WHERE 1 = 0;

CREATE VIEW vCustLedger AS
SELECT fitemid AS fcustid, fNumber AS fcustidnumber, fName AS fcustidname, CAST('' AS VARCHAR(40)) AS fexp,
       CAST('' AS VARCHAR(40)) AS fbillno, CAST(NULL AS DATE) AS fdate,
       CAST(0 AS NUMERIC(18, 6)) AS fincrease, CAST(0 AS NUMERIC(18, 6)) AS fdecrease,
       CAST(0 AS NUMERIC(18, 6)) AS fbalance, CAST('' AS VARCHAR(255)) AS fmemory
FROM tblOrganization WHERE 1 = 0;

CREATE VIEW vSuppLedger AS
SELECT fitemid AS fcustid, fNumber AS fcustidnumber, fName AS fcustidname, CAST('' AS VARCHAR(40)) AS fexp,
       CAST('' AS VARCHAR(40)) AS fbillno, CAST(NULL AS DATE) AS fdate,
       CAST(0 AS NUMERIC(18, 6)) AS fincrease, CAST(0 AS NUMERIC(18, 6)) AS fdecrease,
       CAST(0 AS NUMERIC(18, 6)) AS fbalance
FROM tblSupply WHERE 1 = 0;

INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES
    (605, 'vCustStatement', '客户应收款时间段报表'),
    (604, 'vSuppStatement', '供应商应付账报表(时间段)'),
    (601, 'vCustLedger', '客户往来账'),
    (603, 'vSuppLedger', '供应商往来账');

INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES
    (605, 1, 'fcustidname', '客户', '1', '', 1, 0, 0, 1, 0),
    (605, 2, 'famount1', '期初余额', '7', '#,###.##', 1, 1, 0, 1, 0),
    (605, 3, 'famount2', '本期应收', '7', '#,###.##', 1, 1, 0, 1, 0),
    (605, 4, 'famount3', '本期收款', '7', '#,###.##', 1, 1, 0, 1, 0),
    (605, 5, 'famount4', '期末余额', '7', '#,###.##', 1, 1, 0, 1, 0),
    (604, 1, 'fsupplyidname', '供应商', '1', '', 1, 0, 0, 1, 0),
    (604, 2, 'famount1', '期初余额', '7', '#,###.##', 1, 1, 0, 1, 0),
    (604, 3, 'famount2', '本期应付', '7', '#,###.##', 1, 1, 0, 1, 0),
    (604, 4, 'famount3', '本期付款', '7', '#,###.##', 1, 1, 0, 1, 0),
    (604, 5, 'famount4', '期末余额', '7', '#,###.##', 1, 1, 0, 1, 0),
    (601, 1, 'fcustidname', '客户', '1', '', 1, 0, 0, 1, 0),
    (601, 2, 'fexp', '摘要', '1', '', 1, 0, 0, 1, 0),
    (601, 3, 'fbillno', '单据编号', '1', '', 1, 0, 0, 1, 0),
    (601, 4, 'fdate', '日期', '1', '', 1, 0, 0, 1, 0),
    (601, 5, 'fincrease', '增加', '7', '#,###.##', 1, 1, 0, 1, 0),
    (601, 6, 'fdecrease', '减少', '7', '#,###.##', 1, 1, 0, 1, 0),
    (601, 7, 'fbalance', '余额', '7', '#,###.##', 1, 1, 0, 1, 0),
    (601, 8, 'fmemory', '备注', '1', '', 1, 0, 0, 1, 0),
    (603, 1, 'fcustidname', '供应商', '1', '', 1, 0, 0, 1, 0),
    (603, 2, 'fexp', '摘要', '1', '', 1, 0, 0, 1, 0),
    (603, 3, 'fbillno', '单据编号', '1', '', 1, 0, 0, 1, 0),
    (603, 4, 'fdate', '日期', '1', '', 1, 0, 0, 1, 0),
    (603, 5, 'fincrease', '增加', '7', '#,###.##', 1, 1, 0, 1, 0),
    (603, 6, 'fdecrease', '减少', '7', '#,###.##', 1, 1, 0, 1, 0),
    (603, 7, 'fbalance', '余额', '7', '#,###.##', 1, 1, 0, 1, 0);

INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) VALUES
    (605, 'fcustidnumber', '客户代码', 0), (605, 'fcustidname', '客户', 0),
    (605, 'famount1', '期初余额', 1), (605, 'famount2', '本期应收', 1), (605, 'famount3', '本期收款', 1),
    (605, 'famount4', '期末余额', 1),
    (604, 'fsupplyidnumber', '供应商代码', 0),
    (604, 'fsupplyidname', '供应商', 0), (604, 'famount1', '期初余额', 1), (604, 'famount2', '本期应付', 1),
    (604, 'famount3', '本期付款', 1), (604, 'famount4', '期末余额', 1),
    (601, 'fcustidnumber', '客户代码', 0), (601, 'fcustidname', '客户', 0),
    (601, 'fexp', '摘要', 0), (601, 'fbillno', '单据编号', 0), (601, 'fdate', '日期', 0),
    (601, 'fincrease', '增加', 1), (601, 'fdecrease', '减少', 1), (601, 'fbalance', '余额', 1),
    (601, 'fmemory', '备注', 0),
    (603, 'fcustidnumber', '供应商代码', 0), (603, 'fcustidname', '供应商', 0),
    (603, 'fexp', '摘要', 0), (603, 'fbillno', '单据编号', 0), (603, 'fdate', '日期', 0),
    (603, 'fincrease', '增加', 1), (603, 'fdecrease', '减少', 1), (603, 'fbalance', '余额', 1);
