-- Demo account set: a small company, started in period 1 of 2026 with
-- calendar-month periods (the periods follow in 020_demo_periods.sql).
-- Rows the shared seed already holds are overwritten through ON CONFLICT,
-- since the start values differ from the defaults of a new account set.

INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES
    (1, '账套启用年份', '2026', '账套启用年份');

INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES
    (2, '账套启用期间', '1', '账套启用期间'),
    (3, '期间数', '12', '期间数'),
    (4, '当前年份', '2026', '当前年份'),
    (5, '当前期间', '1', '当前期间'),
    (15, '账套名称', '演示账套', '账套名称'),
    (50, '账套期间', '0', '账套期间')
ON CONFLICT (fTypeId) DO UPDATE SET fName = excluded.fName, fValue = excluded.fValue,
    fDescription = excluded.fDescription;

INSERT INTO tblStockInfo (fOrgName, fAddress, fPhone, fLinker, fPost, fEmail)
VALUES ('演示建材有限公司', '示例市示例路1号', '010-00000000', '张三', '100000', 'demo@example.com');
