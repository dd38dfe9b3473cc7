-- Built-in administrator and the two built-in groups.
-- The administrator has no password here: the program sets a hash when the
-- account set is created or at the first login, never a built-in password.

INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fmemory, fdeleted, fType, fitemtype)
VALUES (1, '管理员', '', 1, '系统管理员', 0, 1, 0);

INSERT INTO tblUserGroup (fGroupId, fGroupName, fmemory) VALUES
    (1, '用户', '所有用户'),
    (2, '系统管理员组', '系统管理员');

-- every user starts in group 1, group 2 makes the administrator
INSERT INTO tblUserGroupRelation (fUserId, fGroupId) VALUES
    (1, 1),
    (1, 2);

-- last identifiers given: the next user is 2, the next group 3
INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES
    ('tblUser', 1),
    ('tblUserGroup', 2);
